#pragma once

// The leaderboard as one run of the recorder holds it: the lock file opened once,
// a session begun when a call needs one, and ended when the run is done or when it
// has kept the other nodes waiting for the hold limit.

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "leaderboard_session.h"
#include "lock.h"
#include "result.h"

namespace fm {

class LeaderboardHold {
 public:
  using Clock = std::chrono::steady_clock;

  LeaderboardHold(std::string home, Clock::duration limit)
      : home_(std::move(home)), limit_(limit) {}
  LeaderboardHold(const LeaderboardHold&) = delete;
  LeaderboardHold& operator=(const LeaderboardHold&) = delete;

  // The session in hand, or a new one: the lock taken and the file read.
  Result<LeaderboardSession*> session();
  // When the session in hand must end; nullopt when none is.
  std::optional<Clock::time_point> ends_by() const;
  // Ends the session in hand, if any: the merged classes are written and the lock freed.
  Status end();
  Status end_if_past_limit();

 private:
  std::string home_;
  Clock::duration limit_;
  // Opened once: closing any descriptor of it could drop a process's record lock.
  std::optional<LockFile> lock_;
  std::optional<LeaderboardSession> session_;
};

}  // namespace fm
