#pragma once

// The leaderboard as one run of the recorder holds it. A hold begins when a call
// block needs a class: the exclusive lock taken, the file probed (created with
// blank records when missing) and read whole. The classes are merged in memory,
// and the merged ones written back when the hold ends. Nothing else writes the
// file meanwhile, so blocks merged under one hold end with the same file bytes as
// blocks merged one hold each.

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "leaderboard_file.h"
#include "leaderboard_merge.h"
#include "lock.h"
#include "result.h"
#include "speed_class.h"

namespace fm {

class Leaderboard {
 public:
  using Clock = std::chrono::steady_clock;

  // hold_limit: how long end_if_past_limit lets a hold last.
  Leaderboard(std::string home, Clock::duration hold_limit);
  Leaderboard(const Leaderboard&) = delete;
  Leaderboard& operator=(const Leaderboard&) = delete;
  // A hold that did not end (an error path) only gives up the lock.
  ~Leaderboard();

  // The class to merge a call block into, from the hold, begun when none is in
  // progress; the class is written back when the hold ends, even unchanged.
  Result<WorkTable*> table_to_merge(SpeedClass speed_class);

  // Ends the hold, if one is in progress: each merged class written once, the file
  // closed and the lock given up.
  Status end();
  // The same once the hold has lasted its limit.
  Status end_if_past_limit();

 private:
  struct Hold {
    LeaderboardFile file;
    // Held as work tables, so the values of their entries are worked out once a hold.
    std::array<WorkTable, kSpeedClassCount> tables;
    std::array<bool, kSpeedClassCount> merged{};
    Clock::time_point locked_at;
  };

  // The exclusive lock taken, then the file loaded; a failure gives the lock up.
  Status begin();
  static Result<Hold> load(const std::string& path);
  // Each merged class written once, then the file closed.
  static Status write_back(Hold& hold);

  std::string home_;
  Clock::duration hold_limit_;
  // Opened once: closing any descriptor of it could drop a process's record lock.
  std::optional<LockFile> lock_;
  std::optional<Hold> hold_;
};

}  // namespace fm
