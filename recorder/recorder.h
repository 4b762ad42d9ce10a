#pragma once

// The transfer recorder from start to the closing banner: run context, the
// configuration and the activity log probed, then the newest call block (after a
// call) or every call block newest first (whole log), each read, reported and
// merged into the leaderboard in turn.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "platform/lock.h"
#include "run/failure_report.h"
#include "run/result.h"
#include "run/run_context.h"

namespace fm {

struct RecorderInput {
  std::string command_tail;  // the arguments joined by single blanks
  RunEnvironment environment;
};

// How long a whole-log run may keep the leaderboard locked across call blocks,
// so that the recorders of other nodes wait no longer than that.
inline constexpr std::chrono::milliseconds kLeaderboardHoldLimit{40};

// What a run recorded: the callers' calls reported and merged, their downloads,
// and how many of those entered the leaderboard; the newest caller's name.
struct RecordedCalls {
  std::size_t calls = 0;
  std::size_t downloads = 0;
  std::size_t entered = 0;
  std::string newest_caller;
};

// The run up to its closing banner, for a caller that shows the outcome its own
// way: a stop comes back as a value, not shown.
Outcome<RecordedCalls> record_calls(Console& console, const RecorderInput& input,
                                    std::chrono::steady_clock::duration hold_limit);

// After-call mode on the log at log_path (its name as on disk) as it stood when it
// ended at end: the newest call block before end read, reported and merged, exactly
// as a run right after the BBS wrote that call would. The log is opened for reading
// only and is not probed: the caller has seen it hold bytes, and a log that was
// emptied meanwhile is read as empty rather than deleted. The waits for the lock
// end as lock_wait says; one ended by its stop writes nothing.
Outcome<RecordedCalls> record_call_ending_at(Console& console, const RecorderInput& input,
                                             const std::string& log_path, std::uint64_t end,
                                             const LockWait& lock_wait);

// Every end of the recorder's own (stops included) is a success; a failure is a
// platform failure (the one that ended the run), after which nothing more has been
// shown.
RunFailures run_recorder(Console& console, const RecorderInput& input,
                         std::chrono::steady_clock::duration hold_limit = kLeaderboardHoldLimit);

}  // namespace fm
