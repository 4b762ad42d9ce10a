#pragma once

#include <string_view>

#include "run/result.h"

namespace fm {

// Writes the one line that reports a failure of the system, "PROGRAM: FILE: REASON",
// to standard error and returns the exit status that goes with it.
int report_failure(std::string_view program, const SysError& error);

// The exit status at the end of a run, with its report: a platform failure of the
// work first, as it ended the work; else a failure to write the console, which
// cost nothing of the work but what the screen showed; else 0.
int finish_run(std::string_view program, const Status& work, const Status& console_output);

}  // namespace fm
