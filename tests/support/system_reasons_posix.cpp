/*
 * Each function returns strerror's text for one errno value, so expected messages follow the C
 * library's own wording.
 */
#include <cerrno>
#include <cstring>

#include "system_reasons.h"

namespace fm::testing {

std::string missing_directory_reason() {
  return std::strerror(ENOENT);
}

std::string file_on_the_way_reason() {
  return std::strerror(ENOTDIR);
}

std::string broken_pipe_reason() {
  return std::strerror(EPIPE);
}

std::string device_full_reason() {
  return std::strerror(ENOSPC);
}

}  // namespace fm::testing
