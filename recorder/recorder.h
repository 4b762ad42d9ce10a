#pragma once

// The transfer recorder from start to the closing banner: run context, the
// configuration and the activity log probed, then the newest call block (after a
// call) or every call block newest first (whole log), each read, reported and
// merged into the leaderboard in turn.

#include <chrono>
#include <string>

#include "console.h"
#include "result.h"

namespace fm {

struct RecorderInput {
  std::string command_tail;  // the arguments joined by single blanks
  std::string wcnodeid;
  std::string homepath;
};

// How long a whole-log run may keep the leaderboard locked across call blocks,
// so that the recorders of other nodes wait no longer than that.
inline constexpr std::chrono::milliseconds kLeaderboardHoldLimit{40};

// Every end of the recorder's own (stops included) is a success; an error is a
// platform failure, after which nothing more has been shown.
Status run_recorder(Console& console, const RecorderInput& input,
                    std::chrono::steady_clock::duration hold_limit = kLeaderboardHoldLimit);

}  // namespace fm
