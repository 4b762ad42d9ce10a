#pragma once

// One block of the activity log as the reverse reader walks it: its bytes, where
// it starts in the file, and where its line ends (CRs) are.

#include <cstdint>
#include <span>
#include <vector>

#include "file.h"
#include "result.h"

namespace fm {

struct LogBlock {
  std::uint64_t start = 0;
  std::vector<char> bytes;
  // Offsets in bytes of its CRs, ascending.
  std::vector<std::size_t> line_ends;

  std::uint64_t end() const { return start + bytes.size(); }
};

// Fills block with [start, end) of the file and finds its CRs; the storage of
// block is reused. A log cut short while it is read leaves zero bytes where it
// ended, so the read position stays consistent.
Status fill_log_block(const File& file, std::uint64_t start, std::uint64_t end, LogBlock& block);

// Fills all of buffer from offset, as fill_log_block does.
Status read_fully(const File& file, std::uint64_t offset, std::span<char> buffer);

}  // namespace fm
