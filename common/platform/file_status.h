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
  // Why a write would be refused, in the system's words ("Read-only file system"),
  // where the system tells; empty when writable, or when it does not tell.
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

}  // namespace fm
