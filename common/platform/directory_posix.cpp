// Directories on POSIX systems.

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/descriptor_posix.h"
#include "platform/directory.h"

namespace fm {
namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

bool is_dot_entry(std::string_view name) {
  return name == "." || name == "..";
}

}  // namespace

bool entry_exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

Result<std::vector<std::string>> directory_names(const std::string& directory) {
  const std::string where = TRY(posix::followed_name(directory.empty() ? "." : directory));
  const std::unique_ptr<DIR, DirectoryCloser> listing(::opendir(where.c_str()));
  if (!listing) {
    return SysError{directory, std::strerror(errno)};
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(listing.get())) {
    if (!is_dot_entry(entry->d_name)) {
      names.emplace_back(entry->d_name);
    }
    errno = 0;
  }
  if (errno != 0) {
    return SysError{directory, std::strerror(errno)};
  }
  return names;
}

Result<std::optional<FileStamp>> file_stamp(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      return std::optional<FileStamp>();
    }
    return SysError{path, std::strerror(errno)};
  }
  constexpr std::int64_t kNanoseconds = 1000000000;
  return std::optional<FileStamp>(FileStamp{
      static_cast<std::uint64_t>(status.st_size),
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * kNanoseconds + status.st_mtim.tv_nsec});
}

std::size_t last_component_start(std::string_view path) {
  const std::size_t separator = path.rfind('/');
  return separator == std::string_view::npos ? 0 : separator + 1;
}

bool has_path_separator(std::string_view text) {
  return text.find('/') != std::string_view::npos;
}

std::string missing_directory_reason() {
  return std::strerror(ENOENT);
}

std::string file_on_the_way_reason() {
  return std::strerror(ENOTDIR);
}

}  // namespace fm
