#pragma once

// The name on disk of a system file. A DOS BBS under an emulator writes its files
// in upper case and a sysop may write them in lower case, while the BBS itself sees
// names without regard to case: so a file is looked up by its exact name first,
// then as the one entry of its directory that matches it with ASCII letters
// compared case-insensitively, and the same name serves reading and writing, so
// that no second leaderboard or bulletin appears beside the first.

#include <string>
#include <string_view>
#include <vector>

#include "run/result.h"

namespace fm {

// Whether two names are equal with ASCII letters compared case-insensitively.
bool names_match(std::string_view a, std::string_view b);

// Of the given directory entries, those that match name.
std::vector<std::string> matching_names(const std::vector<std::string>& entries,
                                        std::string_view name);

// directory + name when that exists; else directory + the one matching entry;
// else directory + name, which a file created there gets. Two or more matching
// entries are a failure naming the directory. The directory is read only when the
// exact name is missing, and a directory that cannot be read leaves the exact name.
Result<std::string> resolve_file_name(const std::string& directory, std::string_view name);

// The same for the last component of a path.
Result<std::string> resolve_path(const std::string& path);

// Whether the file at a name so found exists with a length above 0. An empty file
// is deleted; a missing one stays missing, since nothing is created to look for it.
Result<bool> probe_deleting_empty(const std::string& path);
// The probe as a step: the given stop when the file is missing.
Outcome<Done> require_present_deleting_empty(const std::string& path, Stop missing);

}  // namespace fm
