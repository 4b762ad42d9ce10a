#pragma once

// What the POSIX file and lock code share: opening a descriptor and turning errno
// into the system's failure report.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "run/result.h"

namespace fm::posix {

inline constexpr mode_t kCreateMode = 0666;  // the umask narrows it

// A system file is always a regular file: a directory, FIFO, device or socket at
// its name is reported with this reason.
inline constexpr const char* kNotRegularFile = "Not a regular file";

// A symbolic link that another user may have planted: a link in a directory that
// a group or everyone may write can point a run by root at any file of the system.
inline constexpr const char* kForeignLink = "Symbolic link owned by another user";

// As many links as the system itself follows before it gives up with ELOOP.
inline constexpr int kMaxLinks = 40;

inline SysError last_error(const std::string& path) {
  return SysError{path, std::strerror(errno)};
}

// The directory that holds a name: "." for a bare name.
inline std::string directory_of(const std::string& name) {
  std::string parent = std::filesystem::path(name).parent_path().string();
  return parent.empty() ? std::string(".") : parent;
}

// Whether the link may be followed: it belongs to root, to the user running the
// program, or to the owner of the directory that holds it. The kernel applies
// this rule only in sticky directories that everyone may write; the programs
// resolve their links themselves and so apply it everywhere.
inline Result<bool> may_follow(const std::string& link, const struct stat& status,
                               const std::string& path) {
  if (status.st_uid == 0 || status.st_uid == ::geteuid()) {
    return true;
  }
  struct stat directory {};
  if (::stat(directory_of(link).c_str(), &directory) != 0) {
    return last_error(path);
  }
  return directory.st_uid == status.st_uid;
}

// The name that an open of path reaches: path itself, or the end of its chain of
// symbolic links, which need not exist yet (a dangling link). Each link on the
// way must be one that may be followed. The name is opened without following a
// link (open_descriptor), so a link put in its place afterwards fails the open
// rather than lead it elsewhere.
inline Result<std::string> followed_name(const std::string& path) {
  std::filesystem::path name(path);
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return name.string();
    }
    if (!TRY(may_follow(name.string(), status, path))) {
      return SysError{path, kForeignLink};
    }
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(name, error);
    if (error) {
      return SysError{path, error.message()};
    }
    name = next.is_absolute() ? next : name.parent_path() / next;
  }
  return SysError{path, std::strerror(ELOOP)};
}

// Why opening path failed: the system's reason, unless the name stands for
// something other than a regular file, which is what the report then says.
inline SysError opening_error(const std::string& path) {
  const int error = errno;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    return SysError{path, kNotRegularFile};
  }
  return SysError{path, std::strerror(error)};
}

// The descriptor, or -1 with errno set; interrupted opens are retried. Opened
// without waiting, so that a FIFO at the name cannot hold the program up before
// require_regular has refused it, and without following a link: name is what
// followed_name gave.
inline int open_descriptor(const std::string& name, int flags, mode_t mode = kCreateMode) {
  int handle = -1;
  do {
    handle = ::open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, mode);
  } while (handle < 0 && errno == EINTR);
  return handle;
}

// Accepts a descriptor from open_descriptor only when it is a regular file (a
// symbolic link has been followed to what it names), and makes it blocking again.
inline Status require_regular(int handle, const std::string& path) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) {
    return last_error(path);
  }
  if (!S_ISREG(status.st_mode)) {
    return SysError{path, kNotRegularFile};
  }
  const int flags = ::fcntl(handle, F_GETFL);
  if (flags < 0 || ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return last_error(path);
  }
  return ok_status();
}

// Whether this process may give its files the group: root, or a member of it as
// the process sees its groups.
inline bool may_take_group(gid_t group) {
  if (::geteuid() == 0 || ::getegid() == group) {
    return true;
  }
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) {
    return false;
  }
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int listed = ::getgroups(count, groups.data());
  return listed > 0 &&
         std::find(groups.begin(), groups.begin() + listed, group) != groups.begin() + listed;
}

// Gives the file an owner and a group (-1 keeps either). A change that this
// process's own rights allow (root's any, a member's its group) and the system
// still refuses has been taken away by a sandbox (a system call filter, a user
// namespace that maps the group to nobody): the shared home's rules cannot hold
// then, and that is a failure, not a file quietly left with another group. A
// change beyond the process's rights is only tried: the file keeps what it has.
inline Status give_owner(int handle, uid_t owner, gid_t group, const std::string& path) {
  if (::fchown(handle, owner, group) == 0) {
    return ok_status();
  }
  const bool owner_allowed = owner == static_cast<uid_t>(-1) || ::geteuid() == 0;
  const bool group_allowed = group == static_cast<gid_t>(-1) || may_take_group(group);
  if (owner_allowed && group_allowed) {
    const char* what = owner == static_cast<uid_t>(-1)   ? " on giving it its group"
                       : group == static_cast<gid_t>(-1) ? " on giving it its owner"
                                                         : " on giving it its owner and group";
    return SysError{path, std::string(std::strerror(errno)) + what};
  }
  return ok_status();
}

// A file just created in a directory takes the directory's group, as in a setgid
// directory, and gets group read and write when the directory is group-writable,
// so that every node user of a shared home may use it whatever the creator's
// umask; a file that root creates in a directory of another user is given to that
// user. A group that may not be set (a user not in it) leaves the file as
// created, and then without group write: its group is then some other one.
inline Status fit_to_directory(int handle, const std::string& name, const std::string& path) {
  struct stat directory {};
  struct stat own {};
  if (::stat(directory_of(name).c_str(), &directory) != 0 || ::fstat(handle, &own) != 0) {
    return last_error(path);
  }
  if (::geteuid() == 0 && directory.st_uid != 0 && own.st_uid != directory.st_uid) {
    TRY(give_owner(handle, directory.st_uid, directory.st_gid, path));
  } else if (own.st_gid != directory.st_gid) {
    TRY(give_owner(handle, static_cast<uid_t>(-1), directory.st_gid, path));
  }
  if ((directory.st_mode & S_IWGRP) == 0) {
    return ok_status();
  }
  if (::fstat(handle, &own) != 0) {
    return last_error(path);
  }
  constexpr mode_t kBits = 07777;
  const mode_t wanted = (own.st_mode & kBits) | S_IRGRP | S_IWGRP;
  if (own.st_gid == directory.st_gid && wanted != (own.st_mode & kBits) &&
      ::fchmod(handle, wanted) != 0) {
    return last_error(path);
  }
  return ok_status();
}

// One try for an fcntl record lock over the whole file (F_RDLCK, F_WRLCK, or F_UNLCK
// to give it up), never waiting in the kernel, so that the waiting stays the
// caller's, which a bound and a stop can end. An open-file-description lock where
// the system has them, since it belongs to this descriptor alone and survives the
// closing of other descriptors; a process lock where the kernel lacks them.
// 0 when done, else the errno (EAGAIN or EACCES: another holder's lock is in the way).
inline int try_whole_file_lock(int handle, short type) {
  const auto apply = [&](int command) {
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
  };
#ifdef F_OFD_SETLK
  const int error = apply(F_OFD_SETLK);
  if (error != EINVAL) {
    return error;
  }
#endif
  return apply(F_SETLK);
}

// Whether a try_whole_file_lock failure means only that another holder has the lock.
inline bool is_lock_conflict(int error) {
  return error == EAGAIN || error == EACCES;
}

// The open was refused for want of rights, not because the name is wrong.
inline bool is_refusal(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace fm::posix
