#include <windows.h>

#include "platform/handle_windows.h"
#include "system_reasons.h"

namespace fm::testing {

std::string missing_directory_reason() {
  return windows::error_text(ERROR_PATH_NOT_FOUND);
}

std::string file_on_the_way_reason() {
  return windows::error_text(ERROR_PATH_NOT_FOUND);
}

std::string broken_pipe_reason() {
  return windows::error_text(ERROR_NO_DATA);
}

std::string device_full_reason() {
  return windows::error_text(ERROR_DISK_FULL);
}

}  // namespace fm::testing
