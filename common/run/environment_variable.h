#pragma once

// Reading the process's environment, the one place the programs ask it.

#include <optional>
#include <string>

namespace fm {

// The value of the environment variable as it stands, or nothing when it is unset
// (an empty value is set, and --check tells the two apart).
std::optional<std::string> environment_variable(const char* name);

}  // namespace fm
