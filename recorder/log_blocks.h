#pragma once

// The call blocks of a stretch of a log, for a watch that takes the calls a BBS
// appended since it last looked. A block begins with its separator line (the first
// block of a log at the log's start) and ends where the next one begins, or where
// the stretch ends.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "call.h"
#include "run/result.h"

namespace fm {

struct LogBlock {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::optional<Call> call;  // the caller's call; nullopt for a block that is no caller's
};

// The blocks of the log's first end bytes that hold bytes at or after from, oldest
// first: the block that from falls into (its bytes after from extend it) and every
// block after it. Each is read as after-call mode reads the newest block of the log
// ending where the block ends, its call filed by classes. Empty when from is at or
// past end.
Result<std::vector<LogBlock>> read_blocks(const std::string& log_path, std::uint64_t from,
                                          std::uint64_t end, const SpeedClasses& classes);

// Where the complete lines of the log's first size bytes end: just past the last
// line feed, or 0. The bytes after it are a line the BBS is still writing.
Result<std::uint64_t> complete_lines_end(const std::string& log_path, std::uint64_t size);

}  // namespace fm
