#include "run/environment_variable.h"

#include <cstdlib>

namespace fm {

std::optional<std::string> environment_variable(const char* name) {
  // The value is copied at once: a later change to the environment may move it.
  const char* value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

}  // namespace fm
