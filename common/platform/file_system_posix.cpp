// The mount that holds a directory on POSIX systems: the longest mount point that
// begins its real path, from the kernel's list of this process's mounts (Linux's
// /proc/self/mountinfo). Elsewhere none is found.

#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/file_system.h"

namespace fm {
namespace {

// Mount points are written with blanks, tabs, line ends and backslashes as octal
// escapes ("\040").
std::string unescaped(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string digits = text.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        plain += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

bool lies_under(const std::string& path, const std::string& mount_point) {
  if (mount_point == "/") {
    return true;
  }
  return path.compare(0, mount_point.size(), mount_point) == 0 &&
         (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

}  // namespace

Result<std::optional<MountFound>> mount_of(const std::string& path) {
  std::error_code error;
  const std::string real = std::filesystem::canonical(path.empty() ? "." : path, error).string();
  if (error) {
    return SysError{path, error.message()};
  }
  std::ifstream mounts("/proc/self/mountinfo");
  std::optional<MountFound> found;
  std::size_t longest = 0;
  for (std::string line; std::getline(mounts, line);) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::istringstream fields(line);
    std::string id, parent, device, root, mount_point, options;
    fields >> id >> parent >> device >> root >> mount_point >> options;
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) {
      continue;
    }
    std::istringstream rest(line.substr(dash + 3));
    std::string type, source, super_options;
    rest >> type >> source >> super_options;
    mount_point = unescaped(mount_point);
    if (lies_under(real, mount_point) && mount_point.size() >= longest) {
      longest = mount_point.size();
      options += ',';
      options += super_options;
      found = MountFound{type, options};
    }
  }
  return found;
}

bool keeps_extended_attributes(const std::string& path) {
  // EOPNOTSUPP and ENOTSUP are one value on Linux, not on every system.
  // NOLINTNEXTLINE(misc-redundant-expression)
  return ::listxattr(path.empty() ? "." : path.c_str(), nullptr, 0) >= 0 ||
         (errno != ENOTSUP && errno != EOPNOTSUPP);
}

}  // namespace fm
