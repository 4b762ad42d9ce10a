#pragma once

// What stands at a path, found without opening it: a look at a home directory
// must not block on a FIFO, create a file or change one. One implementation file
// per platform.

#include <cstdint>
#include <string>

#include "run/result.h"

namespace fm {

enum class EntryType { kMissing, kRegular, kDirectory, kFifo, kDevice, kSocket };

struct EntryStatus {
  EntryType type = EntryType::kMissing;
  std::uint64_t size = 0;
  // Whether this process may read and write it; for a directory, write to it
  // means creating and removing files in it.
  bool readable = false;
  bool writable = false;
  // The system's reasons why it may not be read or written, as an open for that
  // would fail on it; empty when it may.
  std::string read_refusal;
  std::string write_refusal;
  // Whether the users of its group may write it too, and its group: what every
  // node user of a shared home needs. Where files have no group (Windows), always
  // so, with group 0.
  bool group_writable = true;
  std::uint32_t group = 0;
};

// The entry at path, symbolic links followed, so a dangling link reads as missing,
// and so does a path through a component that is no directory. An empty path names
// the current directory.
Result<EntryStatus> entry_status(const std::string& path);

// The system's reason for an access that a file's permissions refuse, as another
// user who may not write a file would be told.
std::string access_denied_reason();

}  // namespace fm
