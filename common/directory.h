#pragma once

// What the system asks of a directory: whether a name is taken, and the names it
// holds. One implementation file per platform.

#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace fm {

// Whether an entry of any type stands at path (a dangling symbolic link counts).
bool entry_exists(const std::string& path);

// The names in the directory, "." and ".." left out. An empty directory text names
// the current directory.
Result<std::vector<std::string>> directory_names(const std::string& directory);

// Where the last component of a path begins: after its last separator, or 0.
std::size_t last_component_start(std::string_view path);

// Whether a text holds a path separator, so that it cannot be one plain name.
bool has_path_separator(std::string_view text);

}  // namespace fm
