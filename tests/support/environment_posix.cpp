/*
 * Changes the process's environment with setenv, told to replace an existing value, and unsetenv.
 */
#include <stdlib.h>

#include "environment.h"

namespace fm::testing {

void EnvironmentVariable::set(const std::string& value) const {
  ::setenv(name_.c_str(), value.c_str(), 1);
}

void EnvironmentVariable::unset() const {
  ::unsetenv(name_.c_str());
}

}  // namespace fm::testing
