// Looking at directory entries on POSIX systems: stat and the effective ids' access.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_status.h"

namespace fm {
namespace {

EntryType type_of(mode_t mode) {
  if (S_ISREG(mode)) {
    return EntryType::kRegular;
  }
  if (S_ISDIR(mode)) {
    return EntryType::kDirectory;
  }
  if (S_ISFIFO(mode)) {
    return EntryType::kFifo;
  }
  if (S_ISSOCK(mode)) {
    return EntryType::kSocket;
  }
  return EntryType::kDevice;
}

// As the program that opens it would be judged: by its effective ids. The
// system's reason when it may not, else empty.
std::string refusal(const std::string& path, int mode) {
  return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 ? std::string()
                                                                    : std::strerror(errno);
}

}  // namespace

Result<EntryStatus> entry_status(const std::string& path) {
  const std::string where = path.empty() ? "." : path;
  struct stat status {};
  if (::stat(where.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return EntryStatus{};
    }
    return SysError{path, std::strerror(errno)};
  }
  EntryStatus entry;
  entry.type = type_of(status.st_mode);
  entry.size = static_cast<std::uint64_t>(status.st_size);
  const int search = entry.type == EntryType::kDirectory ? X_OK : 0;
  entry.read_refusal = refusal(where, R_OK | search);
  entry.readable = entry.read_refusal.empty();
  entry.write_refusal = refusal(where, W_OK | search);
  entry.writable = entry.write_refusal.empty();
  entry.group_writable = (status.st_mode & S_IWGRP) != 0;
  entry.group = status.st_gid;
  return entry;
}

std::string access_denied_reason() {
  return std::strerror(EACCES);
}

}  // namespace fm
