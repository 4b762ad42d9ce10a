#pragma once

// The call blocks that a log gained after a byte position, for a watch that takes
// the calls a BBS appended since it last looked. A block begins with its separator
// line (the first block of a log at the log's start) and ends where the next one
// begins, or at the end of what was written.

#include <cstdint>
#include <string>
#include <vector>

#include "run/result.h"

namespace fm {

// Where each block of the log's first end bytes begins that holds bytes at or after
// from, oldest first: the block that from falls into (its bytes after from extend it)
// and every block after it. Empty when from is at or past end.
Result<std::vector<std::uint64_t>> call_block_starts(const std::string& log_path,
                                                     std::uint64_t from, std::uint64_t end);

}  // namespace fm
