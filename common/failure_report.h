#pragma once

#include <string_view>

#include "result.h"

namespace fm {

// Writes the one line that reports a failure of the system, "PROGRAM: FILE: REASON",
// to standard error and returns the exit status that goes with it.
int report_failure(std::string_view program, const SysError& error);

}  // namespace fm
