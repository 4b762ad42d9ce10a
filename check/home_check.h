#pragma once

// A look at the environment and the home directory as both programs would take
// them, for the sysop who asks why a run did nothing: the node, the home
// directory, every system file, the configuration line by line, the activity logs,
// the leaderboard and the lock. It changes nothing: no file is created, deleted,
// written or left locked, where the programs' own probe deletes empty files and
// creates the lock file.

#include <optional>
#include <string>

#include "check_report.h"
#include "run/run_context.h"

namespace fm {

// The findings, in the order the programs meet what they are about. The display
// file is looked for relative to the current directory, as TopBoard writes it.
CheckReport check_home(const RunEnvironment& environment);

}  // namespace fm
