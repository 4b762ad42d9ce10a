#pragma once

// The advisory lock that keeps recorders on different nodes, and the bulletin
// maker, from seeing each other's half-done work on the leaderboard file.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/unique_descriptor.h"
#include "run/result.h"

namespace fm {

// How long a run waits for the lock. A hold lasts milliseconds; a lock held this
// long means something is wrong (a process holding it for ever, a reader that any
// user could start), and the run ends rather than hang every node.
inline constexpr std::chrono::milliseconds kLockWaitLimit{30000};

// How a wait for the lock may end early: stop, asked between attempts, ends it
// when it returns true (FMWATCH asked to stop). The run then writes nothing.
struct LockWait {
  std::chrono::milliseconds limit = kLockWaitLimit;
  std::function<bool()> stop;
};

// The reasons a wait ended without the lock: "Still locked by another process
// after 30 s", and the stop's.
std::string still_locked_reason(std::chrono::milliseconds limit);
inline constexpr const char* kLockWaitStopped = "Stopped while waiting for the lock";

// A wait whose stop is watched: once the stop has ended a wait, the failure the
// waiting step hands back is that stop's, and the step gives lock_wait_stopped()
// in its place. Copies share what they saw.
class WatchedLockWait {
 public:
  explicit WatchedLockWait(const LockWait& wait);
  const LockWait& wait() const { return watched_; }
  bool stopped() const { return *stopped_; }

 private:
  std::shared_ptr<bool> stopped_ = std::make_shared<bool>(false);
  LockWait watched_;
};

// The stop of a wait that its stop ended: asked for, with nothing to show.
Stop lock_wait_stopped();

// Tries attempt now and then, as wait says, until it gives true (then true); false
// once the wait's limit has passed. A stop is a failure naming path, as is a
// failure of attempt.
Result<bool> wait_for_lock(const LockWait& wait, const std::string& path,
                           const std::function<Result<bool>()>& attempt);

class LockFile {
 public:
  LockFile() = default;

  // home + "FASTMOVE.LCK", created when missing, never deleted. Open it once per
  // process: closing any descriptor of the file may drop the process's lock.
  // Where the file may not be written, or not created (a read-only home directory),
  // it is opened read-only or not at all: shared locking still works then, and
  // exclusive locking reports why it cannot be had.
  static Result<LockFile> open(const std::string& home);
  // The lock file at path when it exists, never created: for looking at the lock
  // without leaving a trace. Opened read-only where it may not be written.
  static Result<std::optional<LockFile>> open_existing(const std::string& path);

  // How lock_exclusive and lock_shared wait; by default 30 s, without a stop.
  void set_wait(LockWait wait) { wait_ = std::move(wait); }

  // Wait until the lock is held, as set_wait says: a wait that ends without it is a
  // failure naming the lock file. A shared lock without a lock file holds nothing:
  // no writer can have created the file either. A lock file deleted or replaced
  // while we waited is no lock for the others, who open what the name holds now:
  // the lock is then taken again on that.
  Status lock_exclusive();
  Status lock_shared();
  // Without waiting: false when another holder's lock is in the way.
  Result<bool> try_lock_exclusive();
  Result<bool> try_lock_shared();
  void unlock();

  const std::string& path() const { return path_; }
  // Whether an exclusive lock can be asked for: the file is open for writing.
  bool writable() const { return descriptor_.is_open() && write_refusal_.empty(); }
  // Whether the path still names the file this holds open (device and inode): a
  // holder asks before it replaces what the lock guards, since a lock file deleted
  // or replaced under it lets another process lock what the name holds now.
  Result<bool> still_named() const;

 private:
  LockFile(UniqueDescriptor descriptor, std::string path, std::string write_refusal)
      : descriptor_(std::move(descriptor)),
        path_(std::move(path)),
        write_refusal_(std::move(write_refusal)) {}
  // The lock file as opened: for writing where we may, else for reading, else (a
  // missing file that may not be created) not at all; and why writing was refused.
  struct Opened {
    UniqueDescriptor descriptor;
    std::string write_refusal;
  };
  static Result<Opened> open_file(const std::string& path);

  enum class LockKind { kShared, kExclusive };
  // Takes the lock on what the name holds once it is granted.
  Result<bool> lock(LockKind kind, bool wait);
  // The platform's part: one try for the lock on the open file (false when another
  // holder's lock is in the way), its release, whether the path still names the
  // file that is open, and opening what it names now.
  Result<bool> try_set_lock(LockKind kind);
  void release();
  // Opens what the name holds now; closing the old descriptor gives up whatever
  // lock it held on the old file.
  Status reopen();

  // Closing it releases whatever lock it still holds.
  UniqueDescriptor descriptor_;
  std::string path_;
  std::string write_refusal_;  // why the file could not be opened for writing; empty if it could
  LockWait wait_;
};

inline constexpr std::string_view kLockFileName = "FASTMOVE.LCK";
std::string lock_path(const std::string& home);

}  // namespace fm
