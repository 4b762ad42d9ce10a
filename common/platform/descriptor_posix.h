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
#include <string_view>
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
inline Result<bool> may_follow(const std::string& directory, const struct stat& status,
                               const std::string& path) {
  if (status.st_uid == 0 || status.st_uid == ::geteuid()) {
    return true;
  }
  struct stat holder {};
  if (::stat(directory.c_str(), &holder) != 0) {
    return last_error(path);
  }
  return holder.st_uid == status.st_uid;
}

// A name with one more component: "/" and "" (the current directory) take it
// without a separator between.
inline std::string joined_name(const std::string& directory, std::string_view component) {
  if (directory.empty()) {
    return std::string(component);
  }
  std::string name = directory;
  if (name.back() != '/') {
    name += '/';
  }
  name += component;
  return name;
}

// The directory one level up from a name that holds no link: its last component
// taken off, so ".." is where it leads on the disk. Above the current directory
// the ".." is kept, and above "/" is "/".
inline std::string parent_name(const std::string& directory) {
  const std::size_t separator = directory.rfind('/');
  const std::string_view last = separator == std::string::npos
                                    ? std::string_view(directory)
                                    : std::string_view(directory).substr(separator + 1);
  if (directory.empty() || last == "..") {
    return joined_name(directory, "..");
  }
  if (separator == std::string::npos) {
    return {};
  }
  return separator == 0 ? std::string("/") : directory.substr(0, separator);
}

// The components of a path still to be walked, the next one last.
inline void push_components(std::string_view path, std::vector<std::string>& pending) {
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t separator = path.rfind('/', end - 1);
    const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
    if (end > start) {
      pending.emplace_back(path.substr(start, end - start));
    }
    if (separator == std::string_view::npos) {
      break;
    }
    end = separator;
  }
}

// The name that an open of path reaches, with no symbolic link left in it: each
// component from the first on is looked at, and a link at any of them (the home
// directory, a directory of the display file, the file itself) is replaced by
// what it names, when it may be followed; "." and ".." are taken where the links
// lead. The end need not exist yet (a dangling link names the file to create).
// The name is opened without following a link (open_descriptor), so a link put
// at its end afterwards fails the open rather than lead it elsewhere.
inline Result<std::string> followed_name(const std::string& path) {
  if (path.empty()) {
    return path;  // names nothing, which the open then says
  }
  std::vector<std::string> pending;
  push_components(path, pending);
  std::string name = path.front() == '/' ? "/" : "";
  int links = 0;
  while (!pending.empty()) {
    const std::string component = std::move(pending.back());
    pending.pop_back();
    if (component == ".") {
      continue;
    }
    if (component == "..") {
      name = parent_name(name);
      continue;
    }
    std::string next = joined_name(name, component);
    struct stat status {};
    const bool found = ::lstat(next.c_str(), &status) == 0;
    if (!found || !S_ISLNK(status.st_mode)) {
      // What follows a missing name or a file is left to the open to refuse.
      name = std::move(next);
      if (!found || !S_ISDIR(status.st_mode)) {
        while (!pending.empty()) {
          name = joined_name(name, pending.back());
          pending.pop_back();
        }
      }
      continue;
    }
    if (++links > kMaxLinks) {
      return SysError{path, std::strerror(ELOOP)};
    }
    if (!TRY(may_follow(name.empty() ? std::string(".") : name, status, path))) {
      return SysError{path, kForeignLink};
    }
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(next, error).string();
    if (error) {
      return SysError{path, error.message()};
    }
    if (!target.empty() && target.front() == '/') {
      name.assign(1, '/');
    }
    push_components(target, pending);
  }
  if (name.empty()) {
    name.assign(1, '.');
  }
  if (path.back() == '/' && name.back() != '/') {
    name += '/';  // names a directory still, as the path did
  }
  return name;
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

// How the directories on the way to a file are opened: for looking up names in
// them only, where the system can (a directory that may be searched but not read
// is walked through as an open of a path is).
#if defined(O_PATH)
inline constexpr int kDirectoryWalk = O_PATH | O_DIRECTORY;
#elif defined(O_SEARCH)
inline constexpr int kDirectoryWalk = O_SEARCH | O_DIRECTORY;
#else
inline constexpr int kDirectoryWalk = O_RDONLY | O_DIRECTORY;
#endif

// The name's component at the start of text, up to the next separator.
inline std::string_view first_component(std::string_view text) {
  return text.substr(0, text.find('/'));
}

// The directory that holds name, opened one component at a time from the root or
// the current directory without following a link at any of them: name holds no
// link (followed_name made it), so a link found on the way was put there since,
// and the open fails rather than be led elsewhere. AT_FDCWD for a name without a
// directory; -1 with errno set when a directory cannot be opened.
inline int open_directories_of(std::string_view name) {
  const std::size_t separator = name.rfind('/');
  if (separator == std::string_view::npos) {
    return AT_FDCWD;
  }
  int directory = AT_FDCWD;
  if (name.front() == '/') {
    directory = ::open("/", kDirectoryWalk | O_CLOEXEC);
    if (directory < 0) {
      return -1;
    }
  }
  std::string_view rest = name.substr(0, separator);
  while (!rest.empty()) {
    const std::string component(first_component(rest));
    rest.remove_prefix(std::min(rest.size(), component.size() + 1));
    if (component.empty() || component == ".") {
      continue;
    }
    int next = -1;
    do {
      next = ::openat(directory, component.c_str(), kDirectoryWalk | O_NOFOLLOW | O_CLOEXEC);
    } while (next < 0 && errno == EINTR);
    const int error = errno;
    if (directory != AT_FDCWD) {
      ::close(directory);
    }
    if (next < 0) {
      errno = error;
      return -1;
    }
    directory = next;
  }
  return directory;
}

// The descriptor, or -1 with errno set; interrupted opens are retried. Opened
// without waiting, so that a FIFO at the name cannot hold the program up before
// require_regular has refused it, and without following a link, neither at the
// end nor on the way: name is what followed_name gave.
inline int open_descriptor(const std::string& name, int flags, mode_t mode = kCreateMode) {
  const int directory = open_directories_of(name);
  if (directory == -1) {
    return -1;
  }
  std::string leaf = name.substr(name.rfind('/') + 1);  // npos + 1 is 0: the whole name
  if (leaf.empty()) {
    leaf = '.';  // a name that ends in a separator opens its directory
  }
  int handle = -1;
  do {
    handle = ::openat(directory, leaf.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, mode);
  } while (handle < 0 && errno == EINTR);
  const int error = errno;
  if (directory != AT_FDCWD) {
    ::close(directory);
  }
  errno = error;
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
