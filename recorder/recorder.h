#pragma once

// The transfer recorder from start to the closing banner: run context, the
// configuration and the activity log probed, then the newest call block (after a
// call) or every call block newest first (whole log), each read, reported and
// merged into the leaderboard in turn.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// A stretch of a node's log for a watch to take: from the position taken up to
// (a line end) to the end of the log's complete lines.
struct LogTake {
  RunContext run;        // the node and the home directory
  std::string log_path;  // the log's name as on disk
  std::uint64_t from = 0;
  std::uint64_t end = 0;
  // Whether the block that ends at end is complete. Every other block is, once
  // the separator line of the next one follows it.
  bool last_block_complete = false;
  // No further piece of the log is read after this time, so that a long stretch
  // leaves the watch to the other logs now and then.
  std::chrono::steady_clock::time_point until;
  // How many of the callers' calls to hand back one by one.
  std::size_t calls_listed = 0;
};

// A caller's call as a take merged it.
struct TakenCall {
  std::string caller;
  std::size_t downloads = 0;
  std::size_t entered = 0;
};

struct TakenCalls {
  RecordedCalls recorded;         // every call taken; newest_caller is the last one merged
  std::vector<TakenCall> listed;  // the first calls_listed of them, oldest first
  std::uint64_t taken_to = 0;     // where the next take begins: a block's start or end
  bool more = false;              // ended by its time, with blocks of the stretch left to take
  bool leaderboard_changed = false;
  // Why the callers' calls taken were not merged, as FASTMOVE would have stopped
  // after each of them; the blocks are passed over all the same.
  std::optional<Stop> stop;
};

// After-call mode for each complete block of the stretch, oldest first, exactly as
// a run right after the BBS wrote that block would merge it; the blocks merged
// together under one hold of the leaderboard as whole-log mode merges them. The
// log is opened for reading only and is not probed: the caller has seen it hold
// bytes, and a log that was emptied meanwhile is read as empty rather than
// deleted. The waits for the lock end as lock_wait says; one ended by its stop
// writes nothing.
Outcome<TakenCalls> take_calls(Console& console, const LogTake& take, const LockWait& lock_wait);

// Every end of the recorder's own (stops included) is a success; a failure is a
// platform failure (the one that ended the run), after which nothing more has been
// shown.
RunFailures run_recorder(Console& console, const RecorderInput& input,
                         std::chrono::steady_clock::duration hold_limit = kLeaderboardHoldLimit);

}  // namespace fm
