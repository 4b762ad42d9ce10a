#pragma once

// Whole-log mode: every call block of the log, newest first, reported and merged
// into the leaderboard. Reading and parsing the log, merging and showing the
// reports each take a thread of their own, so a rebuild runs at close to the speed
// at which the log can be read; what reaches the screen and the leaderboard file
// is the same as when the blocks are taken one by one.

#include <string>

#include "console.h"
#include "leaderboard_hold.h"
#include "result.h"
#include "reverse_line_reader.h"

namespace fm {

// Walks log to its start. The console is used only by the walk until it returns.
// On a failure, the calls before it are reported and merged, and the one that
// failed is reported, as far as it got; the log is closed only on success.
Status walk_whole_log(Console& console, ReverseLineReader& log, const std::string& log_path,
                      LeaderboardHold& hold, float mnp_factor);

}  // namespace fm
