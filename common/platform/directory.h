#pragma once

// What the system asks of a directory: whether a name is taken, and the names it
// holds. One implementation file per platform.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/result.h"

namespace fm {

// Whether an entry of any type stands at path (a dangling symbolic link counts).
bool entry_exists(const std::string& path);

// The names in the directory, "." and ".." left out. An empty directory text names
// the current directory.
Result<std::vector<std::string>> directory_names(const std::string& directory);

// What tells that a file changed, as a poll sees it: works on network shares and
// emulator folders, where change notifications often do not.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  // modification time, nanoseconds since the epoch
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at path (a symbolic link followed); nullopt when it is gone.
Result<std::optional<FileStamp>> file_stamp(const std::string& path);

// Where the last component of a path begins: after its last separator, or 0.
std::size_t last_component_start(std::string_view path);

// Whether a text holds a path separator, so that it cannot be one plain name.
bool has_path_separator(std::string_view text);

// The system's words for a name that cannot be opened because its directory is
// missing, or because a file stands where its directory should be: what a
// program's failure line would say, for the check to tell beforehand.
std::string missing_directory_reason();
std::string file_on_the_way_reason();

}  // namespace fm
