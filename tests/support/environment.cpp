/*
 * Saves the variable's value at construction for the destructor; one that was unset is removed
 * again, not left empty.
 */
#include <cstdlib>
#include <utility>

#include "environment.h"

namespace fm::testing {

EnvironmentVariable::EnvironmentVariable(std::string name) : name_(std::move(name)) {
  if (const char* value = std::getenv(name_.c_str())) {
    before_ = value;
  }
}

EnvironmentVariable::~EnvironmentVariable() {
  if (before_) {
    set(*before_);
  } else {
    unset();
  }
}

}  // namespace fm::testing
