#pragma once

// What the POSIX file and lock code share: opening a descriptor and turning errno
// into the system's failure report.

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "result.h"

namespace fm::posix {

inline constexpr mode_t kCreateMode = 0666;  // the umask narrows it

// A system file is always a regular file: a directory, FIFO, device or socket at
// its name is reported with this reason.
inline constexpr const char* kNotRegularFile = "Not a regular file";

inline SysError last_error(const std::string& path) {
  return SysError{path, std::strerror(errno)};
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
// require_regular has refused it.
inline int open_descriptor(const std::string& path, int flags) {
  int handle = -1;
  do {
    handle = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, kCreateMode);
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

// The open was refused for want of rights, not because the name is wrong.
inline bool is_refusal(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace fm::posix
