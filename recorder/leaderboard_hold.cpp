/*
 * Opens the lock file at the first need and begins a session on it, hands that same session out
 * until end() drops it, and keeps the lock file open for the next one.
 */
#include "leaderboard_hold.h"

#include <utility>

namespace fm {

Result<LeaderboardSession*> LeaderboardHold::session() {
  if (!lock_) {
    Result<LockFile> lock = LockFile::open(home_);
    if (!lock) {
      return lock.error();
    }
    lock_.emplace(std::move(lock).value());
  }
  if (!session_) {
    Result<LeaderboardSession> session = LeaderboardSession::begin(*lock_, home_);
    if (!session) {
      return session.error();
    }
    session_.emplace(std::move(session).value());
  }
  return &*session_;
}

std::optional<LeaderboardHold::Clock::time_point> LeaderboardHold::ends_by() const {
  if (!session_) {
    return std::nullopt;
  }
  return session_->locked_at() + limit_;
}

Status LeaderboardHold::end() {
  if (!session_) {
    return ok_status();
  }
  Status ended = session_->end();
  // Dropped even when ending it failed, so that the next session() begins a new one.
  session_.reset();
  return ended;
}

Status LeaderboardHold::end_if_past_limit() {
  if (session_ && session_->held_for() >= limit_) {
    return end();
  }
  return ok_status();
}

}  // namespace fm
