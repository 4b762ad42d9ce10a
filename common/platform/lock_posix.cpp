// The lock file on POSIX systems: an fcntl record lock over the whole file
// (posix::try_whole_file_lock).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/descriptor_posix.h"
#include "platform/lock.h"

namespace fm {
namespace {

using posix::is_refusal;
using posix::last_error;
using posix::open_descriptor;
using posix::opening_error;
using posix::require_regular;

// Whether path still names the file whose descriptor we hold (device and inode).
Result<bool> names_held_file(int handle, const std::string& path) {
  struct stat held {};
  struct stat named {};
  if (::fstat(handle, &held) != 0) {
    return last_error(path);
  }
  const std::string name = TRY(posix::followed_name(path));
  if (::stat(name.c_str(), &named) != 0) {
    if (errno == ENOENT) {
      return false;
    }
    return last_error(path);
  }
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// A new lock file is never readable by others, who could stop every node by
// holding a shared lock on it: 0660 in a directory its group may write, else 0600,
// then the umask; then it fits its directory (group, group write, owner). Created
// exclusively: the descriptor, or none with errno set (EEXIST when another program
// made the file first).
UniqueDescriptor create_lock_file(const std::string& name, const std::string& path) {
  struct stat directory {};
  if (::stat(posix::directory_of(name).c_str(), &directory) != 0) {
    return UniqueDescriptor();
  }
  const mode_t mode = (directory.st_mode & S_IWGRP) != 0 ? 0660 : 0600;
  UniqueDescriptor created(open_descriptor(name, O_RDWR | O_CREAT | O_EXCL, mode));
  if (created.is_open()) {
    // A file that cannot be fitted still works for this user; the check names
    // what the others lack.
    static_cast<void>(posix::fit_to_directory(created.get(), name, path));
  }
  return created;
}

// Whether an exclusive create failed because another program made the file
// first: EEXIST, or EPERM from a network client (sshfs) that lost the race on
// the server; then the name is taken.
bool made_by_another(const std::string& name) {
  if (errno == EEXIST) {
    return true;
  }
  struct stat status {};
  return errno == EPERM && ::lstat(name.c_str(), &status) == 0;
}

// The lock file open for reading and writing, created when missing. Another
// program may create or delete it between two steps: each is tried again then.
UniqueDescriptor open_or_create(const std::string& name, const std::string& path) {
  for (;;) {
    UniqueDescriptor opened(open_descriptor(name, O_RDWR));
    if (opened.is_open() || errno != ENOENT) {
      return opened;
    }
    UniqueDescriptor created = create_lock_file(name, path);
    if (created.is_open() || !made_by_another(name)) {
      return created;
    }
  }
}

}  // namespace

Result<LockFile::Opened> LockFile::open_file(const std::string& path) {
  const std::string name = TRY(posix::followed_name(path));
  UniqueDescriptor descriptor = open_or_create(name, path);
  std::string refusal;
  if (!descriptor.is_open()) {
    if (!is_refusal(errno)) {
      return opening_error(path);
    }
    refusal = std::strerror(errno);
    descriptor = UniqueDescriptor(open_descriptor(name, O_RDONLY));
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
  const std::string name = TRY(posix::followed_name(path));
  UniqueDescriptor handle(open_descriptor(name, O_RDWR));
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
  UniqueDescriptor read_handle(open_descriptor(name, O_RDONLY));
  if (!read_handle.is_open()) {
    return last_error(path);
  }
  return std::optional<LockFile>(LockFile(std::move(read_handle), path, std::move(refusal)));
}

Result<bool> LockFile::try_set_lock(LockKind kind) {
  const short type = kind == LockKind::kExclusive ? F_WRLCK : F_RDLCK;
  const int error = posix::try_whole_file_lock(descriptor_.get(), type);
  if (error == 0) {
    return true;
  }
  if (posix::is_lock_conflict(error)) {
    return false;
  }
  return SysError{path_, std::strerror(error)};
}

Result<bool> LockFile::still_named() const {
  return names_held_file(descriptor_.get(), path_);
}

void LockFile::release() {
  static_cast<void>(posix::try_whole_file_lock(descriptor_.get(), F_UNLCK));
}

}  // namespace fm
