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

inline SysError last_error(const std::string& path) {
  return SysError{path, std::strerror(errno)};
}

// The descriptor, or -1 with errno set; interrupted opens are retried.
inline int open_descriptor(const std::string& path, int flags) {
  int handle = -1;
  do {
    handle = ::open(path.c_str(), flags | O_CLOEXEC, kCreateMode);
  } while (handle < 0 && errno == EINTR);
  return handle;
}

// The open was refused for want of rights, not because the name is wrong.
inline bool is_refusal(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace fm::posix
