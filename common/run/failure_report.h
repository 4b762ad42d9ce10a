#pragma once

#include <string_view>
#include <vector>

#include "run/result.h"

namespace fm {

// What a run hands its main to report: each failure of the system it met, in the
// order it met them; none when the work went well. The first ends the work unless
// the work goes on past it, as it does past a further form of the bulletin that
// cannot be written.
using RunFailures = std::vector<SysError>;

// Writes the one line that reports a failure of the system, "PROGRAM: FILE: REASON",
// to standard error and returns the exit status that goes with it.
int report_failure(std::string_view program, const SysError& error);

// The exit status at the end of a run, with its report: the failures of the work
// first, a line each, as they ended or marred the work; else a failure to write
// the console, which cost nothing of the work but what the screen showed; else 0.
int finish_run(std::string_view program, const RunFailures& work, const Status& console_output);

}  // namespace fm
