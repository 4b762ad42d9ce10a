#pragma once

// A look at the environment and the home directory as both programs would take
// them, for the sysop who asks why a run did nothing: the node, the home
// directory, every system file, the configuration line by line, the activity logs,
// the leaderboard and the lock. It changes nothing: no file is created, deleted,
// written or left locked, where the programs' own probe deletes empty files and
// creates the lock file.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check_report.h"
#include "run/run_context.h"

namespace fm {

// The findings, in the order the programs meet what they are about. The display
// file is looked for relative to the current directory, as TopBoard writes it.
CheckReport check_home(const RunEnvironment& environment);

// The activity logs' part of a look, for a program that watches every node's log:
// given the home directory as HOMEPATH names it.
using LogsLook = std::function<void(const std::string& home, CheckReport& report)>;

// The same look for FMWATCH, which has no node of its own: WCNODEID is not looked
// at, and logs looks at the logs in place of the node's.
CheckReport check_watched_home(const RunEnvironment& environment, const LogsLook& logs);

// Two logs of one node whose names differ only in case, among names: a problem each.
void note_case_pairs(const std::vector<std::string>& names, CheckReport& report);

}  // namespace fm
