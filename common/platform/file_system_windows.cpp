// The kind of drive that holds a directory on Windows: a UNC path or a mapped
// network drive is a network share; every other drive is taken as local.

#include <windows.h>

#include "platform/file_system.h"
#include "platform/handle_windows.h"

namespace fm {

Result<std::optional<MountFound>> mount_of(const std::string& path) {
  const bool unc = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
                   (path[1] == '\\' || path[1] == '/');
  if (unc) {
    return std::optional<MountFound>(MountFound{"network share", ""});
  }
  if (path.size() < 2 || path[1] != ':') {
    return std::optional<MountFound>();
  }
  const std::string root = path.substr(0, 2) + "\\";
  const UINT type = ::GetDriveTypeW(windows::wide(root).c_str());
  return std::optional<MountFound>(
      MountFound{type == DRIVE_REMOTE ? "network share" : "local drive", ""});
}

// NTFS and the shares Windows reaches keep access lists.
bool keeps_extended_attributes(const std::string&) {
  return true;
}

}  // namespace fm
