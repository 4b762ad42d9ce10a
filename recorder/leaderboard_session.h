#pragma once

// The leaderboard held for a batch of call blocks: locked, probed (created when
// missing) and read once, merged in memory, and the merged classes written back on
// end. A batch ends with the same file bytes as merging its blocks one by one,
// since nothing else writes the file while the lock is held.

#include <array>
#include <chrono>
#include <string>

#include "leaderboard_file.h"
#include "leaderboard_update.h"
#include "lock.h"
#include "result.h"
#include "speed_class.h"

namespace fm {

class LeaderboardSession {
 public:
  // Takes the exclusive lock, then probes, opens and reads the file.
  static Result<LeaderboardSession> begin(LockFile& lock, const std::string& home);

  LeaderboardSession(LeaderboardSession&& other) noexcept;
  LeaderboardSession& operator=(LeaderboardSession&&) = delete;
  LeaderboardSession(const LeaderboardSession&) = delete;
  LeaderboardSession& operator=(const LeaderboardSession&) = delete;
  // A session that did not end (an error path) only gives up the lock.
  ~LeaderboardSession();

  // The class to merge a call block into; it is written back on end, even unchanged.
  // Held as a work table, so the values of its entries are worked out once a session.
  WorkTable& table_to_merge(SpeedClass speed_class);

  // Writes each merged class once, closes the file and releases the lock.
  Status end();

  std::chrono::steady_clock::time_point locked_at() const { return locked_at_; }
  std::chrono::steady_clock::duration held_for() const {
    return std::chrono::steady_clock::now() - locked_at_;
  }

 private:
  LeaderboardSession(LockFile& lock, LeaderboardFile file, const AllEntries& entries,
                     std::chrono::steady_clock::time_point locked_at);
  static std::size_t index_of(SpeedClass speed_class) {
    return static_cast<std::size_t>(speed_class.number() - 1);
  }
  void release_lock();

  LockFile* lock_;
  LeaderboardFile file_;
  std::array<WorkTable, kSpeedClassCount> tables_;
  std::array<bool, kSpeedClassCount> merged_{};
  std::chrono::steady_clock::time_point locked_at_;
};

}  // namespace fm
