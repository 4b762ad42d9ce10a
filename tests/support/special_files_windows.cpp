// Windows has none of the special files: a test that needs one asks first and
// skips here.

#include "special_files.h"

namespace fm::testing {

std::optional<std::string> special_files_unavailable() {
  return "Windows has no FIFOs, sockets or device files to put at a file's name";
}

std::optional<std::string> symbolic_links_unavailable() {
  return "Windows makes symbolic links only for an administrator or in developer mode";
}

bool make_fifo(const std::string&) {
  return false;
}

bool make_socket(const std::string&) {
  return false;
}

std::optional<std::string> mount_read_only(const std::string&) {
  return "Windows mounts no directory read-only for a test";
}

void unmount_read_only(const std::string&) {}

}  // namespace fm::testing
