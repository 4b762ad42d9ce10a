#pragma once

// What each program's main does around its own work, the same for all three: the
// process prepared (standard descriptors, signals), --help, --version and --check
// answered, and every failure reported as "PROGRAM: FILE: REASON" with its exit
// status.

#include <functional>
#include <optional>

#include "console/console.h"
#include "program_options.h"
#include "run/failure_report.h"

namespace fm {

// The exit status when the start ended the run: the process could not be
// prepared, or the command line was an option, answered with look for --check.
// nullopt when the program goes on to its own work.
std::optional<int> start_program(const ProgramDescription& program, int argc,
                                 const char* const* argv, HomeLook look);

// The work done with the console on standard output. What the screen shows
// reaches standard output before any failure is reported. The exit status.
int run_on_console(const ProgramDescription& program,
                   const std::function<RunFailures(Console& console)>& work);

}  // namespace fm
