// On Windows files have access lists rather than one owner and mode bits, and the
// programs judge no owner: every configuration is taken as the sysop's.

#include <filesystem>
#include <system_error>

#include "platform/handle_windows.h"
#include "platform/path_trust.h"

namespace fm {

Result<std::optional<ForeignWriter>> foreign_writer(const std::string&, const std::string&, RunBy) {
  return std::optional<ForeignWriter>();
}

Result<std::string> resolved_location(const std::string& path) {
  std::error_code error;
  const std::filesystem::path location =
      std::filesystem::weakly_canonical(std::filesystem::path(windows::wide(path)), error);
  if (error) {
    return SysError{path, error.message()};
  }
  return windows::utf8(location.generic_wstring());
}

}  // namespace fm
