#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "special_files.h"

namespace fm::testing {

std::optional<std::string> special_files_unavailable() {
  return std::nullopt;
}

std::optional<std::string> symbolic_links_unavailable() {
  return std::nullopt;
}

bool make_fifo(const std::string& path) {
  return ::mkfifo(path.c_str(), 0666) == 0;
}

bool make_socket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too: the zeroed array must keep one byte for the closing
  // NUL.
  if (path.size() >= sizeof address.sun_path) {
    return false;
  }
  std::copy(path.begin(), path.end(), address.sun_path);
  const int handle = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (handle < 0) {
    return false;
  }
  const bool bound =
      ::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(handle);
  return bound;
}

// A bind mount takes the read-only flag only when mounted again.
std::optional<std::string> mount_read_only(const std::string& directory) {
  if (::mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return std::string("cannot mount here: ") + std::strerror(errno);
  }
  if (::mount(nullptr, directory.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
      0) {
    const std::string reason = std::strerror(errno);
    ::umount2(directory.c_str(), MNT_DETACH);
    return "cannot mount read-only here: " + reason;
  }
  return std::nullopt;
}

void unmount_read_only(const std::string& directory) {
  ::umount2(directory.c_str(), MNT_DETACH);
}

}  // namespace fm::testing
