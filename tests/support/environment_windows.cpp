// The C runtime's copy of the environment, which getenv reads: _putenv_s changes
// it and the process's own block together, and removes a variable given an empty
// value.

#include <stdlib.h>

#include "environment.h"

namespace fm::testing {

void EnvironmentVariable::set(const std::string& value) const {
  ::_putenv_s(name_.c_str(), value.c_str());
}

void EnvironmentVariable::unset() const {
  ::_putenv_s(name_.c_str(), "");
}

}  // namespace fm::testing
