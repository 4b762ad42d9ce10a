// The lock as every system takes it; the platform files hold how.

#include "platform/lock.h"

#include <algorithm>
#include <thread>

#include "bbs/file_name.h"

namespace fm {
namespace {

// The pause between two tries grows from the first to the longest: a hold lasts
// milliseconds, so a waiter mostly gets the lock within a few tries.
constexpr std::chrono::milliseconds kFirstPause{1};
constexpr std::chrono::milliseconds kLongestPause{20};
// How often a lock is taken again on what the name holds now, at most.
constexpr int kReopenings = 3;

}  // namespace

std::string still_locked_reason(std::chrono::milliseconds limit) {
  return "Still locked by another process after " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s";
}

std::string lock_path(const std::string& home) {
  return home + std::string(kLockFileName);
}

Result<LockFile> LockFile::open(const std::string& home) {
  std::string path = TRY(resolve_path(lock_path(home)));
  Opened opened = TRY(open_file(path));
  return LockFile(std::move(opened.descriptor), std::move(path), std::move(opened.write_refusal));
}

Status LockFile::reopen() {
  Opened opened = TRY(open_file(path_));
  descriptor_ = std::move(opened.descriptor);
  write_refusal_ = std::move(opened.write_refusal);
  return ok_status();
}

WatchedLockWait::WatchedLockWait(const LockWait& wait)
    : watched_{wait.limit, [stop = wait.stop, stopped = stopped_] {
                 *stopped = *stopped || (stop && stop());
                 return *stopped;
               }} {}

Stop lock_wait_stopped() {
  return Stop{kLockWaitStopped, false, true};
}

Result<bool> wait_for_lock(const LockWait& wait, const std::string& path,
                           const std::function<Result<bool>()>& attempt) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + wait.limit;
  std::chrono::milliseconds pause = kFirstPause;
  for (;;) {
    if (TRY(attempt())) {
      return true;
    }
    if (wait.stop && wait.stop()) {
      return SysError{path, kLockWaitStopped};
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPause);
  }
}

// A lock counts only on the file that the name holds once it is granted: another
// process may have deleted or replaced the lock file while we waited.
// The wait is a try now and then, so that its bound and a stop can end it.
Result<bool> LockFile::lock(LockKind kind, bool wait) {
  int reopened = 0;
  const auto attempt = [&]() -> Result<bool> {
    for (;;) {
      if (kind == LockKind::kExclusive && !write_refusal_.empty()) {
        return SysError{path_, write_refusal_};
      }
      if (!descriptor_.is_open()) {
        return true;
      }
      if (!TRY(try_set_lock(kind))) {
        return false;
      }
      // A lock file deleted again and again (a cleanup script in a loop) would keep
      // the name from ever holding the file just locked: after a few tries the
      // lock counts, and the recorder's check before it writes has the last word.
      if (++reopened > kReopenings || TRY(still_named())) {
        return true;
      }
      TRY(reopen());
    }
  };
  if (!wait) {
    return attempt();
  }
  if (!TRY(wait_for_lock(wait_, path_, attempt))) {
    return SysError{path_, still_locked_reason(wait_.limit)};
  }
  return true;
}

Status LockFile::lock_exclusive() {
  TRY(lock(LockKind::kExclusive, true));
  return ok_status();
}

Status LockFile::lock_shared() {
  TRY(lock(LockKind::kShared, true));
  return ok_status();
}

Result<bool> LockFile::try_lock_exclusive() {
  return lock(LockKind::kExclusive, false);
}

Result<bool> LockFile::try_lock_shared() {
  return lock(LockKind::kShared, false);
}

void LockFile::unlock() {
  if (descriptor_.is_open()) {
    release();
  }
}

}  // namespace fm
