// The lock file on POSIX systems: an fcntl record lock over the whole file.
// Open-file-description locks are preferred where the system has them, since they
// belong to this descriptor alone and survive the closing of other descriptors.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "descriptor_posix.h"
#include "lock.h"

namespace fm {
namespace {

using posix::is_refusal;
using posix::last_error;
using posix::open_descriptor;

struct LockCommands {
  int wait;
  int try_once;
};

#ifdef F_OFD_SETLKW
constexpr LockCommands kDescriptionLocks{F_OFD_SETLKW, F_OFD_SETLK};
constexpr bool kHaveDescriptionLocks = true;
#else
constexpr LockCommands kDescriptionLocks{F_SETLKW, F_SETLK};
constexpr bool kHaveDescriptionLocks = false;
#endif
constexpr LockCommands kProcessLocks{F_SETLKW, F_SETLK};

// 0 when done, else the errno of the last attempt; EINTR is retried.
int apply_lock(int handle, int command, short type) {
  struct flock request {};
  request.l_type = type;
  request.l_whence = SEEK_SET;
  request.l_start = 0;
  request.l_len = 0;  // the whole file, however long
  request.l_pid = 0;  // required for open-file-description locks
  while (::fcntl(handle, command, &request) != 0) {
    if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

std::string lock_path(const std::string& home) {
  return home + "FASTMOVE.LCK";
}

Result<LockFile> LockFile::open(const std::string& home) {
  std::string path = lock_path(home);
  const int handle = open_descriptor(path, O_RDWR | O_CREAT);
  if (handle >= 0) {
    return LockFile(handle, std::move(path), "");
  }
  if (!is_refusal(errno)) {
    return last_error(path);
  }
  std::string refusal = std::strerror(errno);
  const int read_handle = open_descriptor(path, O_RDONLY);
  if (read_handle >= 0 || errno == ENOENT) {
    return LockFile(read_handle, std::move(path), std::move(refusal));
  }
  return last_error(path);
}

Result<std::optional<LockFile>> LockFile::open_existing(const std::string& path) {
  const int handle = open_descriptor(path, O_RDWR);
  if (handle >= 0) {
    return std::optional<LockFile>(LockFile(handle, path, ""));
  }
  if (errno == ENOENT) {
    return std::optional<LockFile>();
  }
  if (!is_refusal(errno)) {
    return last_error(path);
  }
  std::string refusal = std::strerror(errno);
  const int read_handle = open_descriptor(path, O_RDONLY);
  if (read_handle < 0) {
    return last_error(path);
  }
  return std::optional<LockFile>(LockFile(read_handle, path, std::move(refusal)));
}

Result<bool> LockFile::set_lock(short type, bool wait) {
  int error = apply_lock(descriptor_.get(),
                         wait ? kDescriptionLocks.wait : kDescriptionLocks.try_once, type);
  if (error == EINVAL && kHaveDescriptionLocks) {
    // A kernel without open-file-description locks: fall back to process locks.
    error = apply_lock(descriptor_.get(), wait ? kProcessLocks.wait : kProcessLocks.try_once, type);
  }
  if (error == 0) {
    return true;
  }
  if (!wait && (error == EAGAIN || error == EACCES)) {
    return false;
  }
  return SysError{path_, std::strerror(error)};
}

Result<bool> LockFile::lock_for_writing(bool wait) {
  if (!write_refusal_.empty()) {
    return SysError{path_, write_refusal_};
  }
  return set_lock(F_WRLCK, wait);
}

Result<bool> LockFile::lock_for_reading(bool wait) {
  if (!descriptor_.is_open()) {
    return true;
  }
  return set_lock(F_RDLCK, wait);
}

Status LockFile::lock_exclusive() {
  TRY(lock_for_writing(true));
  return ok_status();
}

Status LockFile::lock_shared() {
  TRY(lock_for_reading(true));
  return ok_status();
}

Result<bool> LockFile::try_lock_exclusive() {
  return lock_for_writing(false);
}

Result<bool> LockFile::try_lock_shared() {
  return lock_for_reading(false);
}

void LockFile::unlock() {
  if (descriptor_.is_open()) {
    static_cast<void>(set_lock(F_UNLCK, false));
  }
}

}  // namespace fm
