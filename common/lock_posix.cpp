// The lock file on POSIX systems: an fcntl record lock over the whole file.
// Open-file-description locks are preferred where the system has them, since they
// belong to this descriptor alone and survive the closing of other descriptors.

#include <fcntl.h>
#include <sys/stat.h>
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
using posix::opening_error;
using posix::require_regular;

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

// Whether path still names the file whose descriptor we hold (device and inode).
Result<bool> names_held_file(int handle, const std::string& path) {
  struct stat held {};
  struct stat named {};
  if (::fstat(handle, &held) != 0) {
    return last_error(path);
  }
  if (::stat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) {
      return false;
    }
    return last_error(path);
  }
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

Result<LockFile::Opened> LockFile::open_file(const std::string& path) {
  UniqueDescriptor descriptor(open_descriptor(path, O_RDWR | O_CREAT));
  std::string refusal;
  if (!descriptor.is_open()) {
    if (!is_refusal(errno)) {
      return opening_error(path);
    }
    refusal = std::strerror(errno);
    descriptor = UniqueDescriptor(open_descriptor(path, O_RDONLY));
    if (!descriptor.is_open() && errno == ENOENT) {
      return Opened{std::move(descriptor), std::move(refusal)};
    }
    if (!descriptor.is_open()) {
      return opening_error(path);
    }
  }
  TRY(require_regular(descriptor.get(), path));
  return Opened{std::move(descriptor), std::move(refusal)};
}

Result<std::optional<LockFile>> LockFile::open_existing(const std::string& path) {
  UniqueDescriptor handle(open_descriptor(path, O_RDWR));
  if (handle.is_open()) {
    return std::optional<LockFile>(LockFile(std::move(handle), path, ""));
  }
  if (errno == ENOENT) {
    return std::optional<LockFile>();
  }
  if (!is_refusal(errno)) {
    return last_error(path);
  }
  std::string refusal = std::strerror(errno);
  UniqueDescriptor read_handle(open_descriptor(path, O_RDONLY));
  if (!read_handle.is_open()) {
    return last_error(path);
  }
  return std::optional<LockFile>(LockFile(std::move(read_handle), path, std::move(refusal)));
}

Result<bool> LockFile::set_lock(LockKind kind, bool wait) {
  const short type = kind == LockKind::kExclusive ? F_WRLCK : F_RDLCK;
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

Result<bool> LockFile::still_named() const {
  return names_held_file(descriptor_.get(), path_);
}

void LockFile::release() {
  if (apply_lock(descriptor_.get(), kDescriptionLocks.try_once, F_UNLCK) == EINVAL &&
      kHaveDescriptionLocks) {
    static_cast<void>(apply_lock(descriptor_.get(), kProcessLocks.try_once, F_UNLCK));
  }
}

}  // namespace fm
