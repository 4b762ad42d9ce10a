#pragma once

// Who else could have written a file, and where on the disk a path leads: what
// decides whether a configuration may send a run's writes outside its home
// directory. One implementation file per platform.

#include <optional>
#include <string>
#include <string_view>

#include "run/result.h"

namespace fm {

// Whose run the judgement is for: this process's user, or root, as --check asks
// on the sysop's behalf whoever runs it.
enum class RunBy { kThisUser, kRoot };

// A file or directory on the way to a file that a user other than root, the
// running user (by) and the home's owner could change, and how.
struct ForeignWriter {
  std::string path;
  std::string how;  // "is writable by its group", "belongs to another user", ...
};

// The first entry, if any, through which another user could have put other bytes
// at file: the file itself (whose links are followed under the link rule) and
// each directory that holds it or the home, up to the root. A directory above
// those two that others may write but whose sticky bit keeps them from renaming
// or removing what is not theirs (/tmp) lets nobody replace the entries it holds.
// Where files have no owners (Windows), nobody.
Result<std::optional<ForeignWriter>> foreign_writer(const std::string& file,
                                                    const std::string& home,
                                                    RunBy by = RunBy::kThisUser);

// Where path leads: absolute, with every link followed under the link rule, so
// that no "..", "." or link is left in it, and no final separator. The end need
// not exist.
Result<std::string> resolved_location(const std::string& path);

// Whether a resolved location lies inside a resolved directory, at any depth. A
// location that still holds ".." (after a directory that does not exist yet) is
// not: where it leads depends on what is made there later.
inline bool lies_inside(std::string_view location, std::string_view directory) {
  if (!directory.empty() && directory.back() == '/') {
    directory.remove_suffix(1);
  }
  const bool climbs = location.find("/../") != std::string_view::npos || location.ends_with("/..");
  return !climbs && location.size() > directory.size() + 1 && location.starts_with(directory) &&
         location[directory.size()] == '/';
}

}  // namespace fm
