// Directories on Windows. Both '/' and '\' separate the components of a path, and
// so does the ':' after a drive letter ("C:FASTMOVE.DAT").

#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/directory.h"
#include "platform/handle_windows.h"
#include "text/text_ops.h"

namespace fm {
namespace {

using windows::last_error;
using windows::wide;

struct SearchCloser {
  void operator()(HANDLE search) const { ::FindClose(search); }
};

bool is_dot_entry(std::wstring_view name) {
  return name == L"." || name == L"..";
}

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// The end of "C:", where a path has a drive letter; else 0.
std::size_t drive_end(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && is_ascii_letter(path[0]) ? 2 : 0;
}

// From 1601-01-01 in 100 ns steps to nanoseconds since 1970-01-01.
std::int64_t unix_nanoseconds(FILETIME time) {
  constexpr std::int64_t kEpochDifference = 116444736000000000;
  constexpr std::int64_t kNanosecondsPerTick = 100;
  const auto ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32U) | time.dwLowDateTime);
  return (ticks - kEpochDifference) * kNanosecondsPerTick;
}

}  // namespace

bool entry_exists(const std::string& path) {
  return ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Result<std::vector<std::string>> directory_names(const std::string& directory) {
  const std::string where = directory.empty() ? "." : directory;
  const std::string pattern =
      is_separator(where.back()) || where.size() == drive_end(where) ? where + "*" : where + "\\*";
  WIN32_FIND_DATAW entry{};
  const HANDLE first = ::FindFirstFileW(wide(pattern).c_str(), &entry);
  if (first == INVALID_HANDLE_VALUE) {
    return last_error(directory);
  }
  const std::unique_ptr<void, SearchCloser> search(first);
  std::vector<std::string> names;
  do {
    if (!is_dot_entry(entry.cFileName)) {
      names.push_back(windows::utf8(entry.cFileName));
    }
  } while (::FindNextFileW(first, &entry));
  if (::GetLastError() != ERROR_NO_MORE_FILES) {
    return last_error(directory);
  }
  return names;
}

Result<std::optional<FileStamp>> file_stamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA status{};
  if (!::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &status)) {
    if (windows::is_missing(::GetLastError())) {
      return std::optional<FileStamp>();
    }
    return last_error(path);
  }
  const std::uint64_t size =
      (static_cast<std::uint64_t>(status.nFileSizeHigh) << 32U) | status.nFileSizeLow;
  return std::optional<FileStamp>(FileStamp{size, unix_nanoseconds(status.ftLastWriteTime)});
}

std::size_t last_component_start(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  const std::size_t after = separator == std::string_view::npos ? 0 : separator + 1;
  return std::max(after, drive_end(path));
}

bool has_path_separator(std::string_view text) {
  return text.find_first_of("/\\") != std::string_view::npos || drive_end(text) != 0;
}

// Windows says "path not found" for a missing directory on the way and for a file
// standing in its place alike.
std::string missing_directory_reason() {
  return windows::error_text(ERROR_PATH_NOT_FOUND);
}

std::string file_on_the_way_reason() {
  return windows::error_text(ERROR_PATH_NOT_FOUND);
}

}  // namespace fm
