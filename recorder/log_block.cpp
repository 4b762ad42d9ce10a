/*
 * Loads a byte range of the log into a reusable buffer and notes where each CR falls in it. The
 * line ends are cleared before the read and searched for only after it succeeds, so a failed read
 * leaves none behind.
 */
#include "log_block.h"

#include <algorithm>
#include <string_view>

namespace fm {
namespace {

constexpr char kCarriageReturn = '\r';

}  // namespace

Status read_fully(const File& file, std::uint64_t offset, std::span<char> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    Result<std::size_t> count = file.read_at(offset + filled, buffer.subspan(filled));
    if (!count) {
      return count.error();
    }
    // A count of zero is taken as the end of the file. The rest is zeroed because a reused buffer
    // may still hold an earlier block's bytes, whose CRs would be found as line ends.
    if (*count == 0) {
      std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(filled), buffer.end(), '\0');
      break;
    }
    filled += *count;
  }
  return ok_status();
}

// Searched forwards once, where the library's byte search is fast; the reader
// then takes the line ends backwards.
Status fill_log_block(const File& file, std::uint64_t start, std::uint64_t end, LogBlock& block) {
  block.bytes.resize(static_cast<std::size_t>(end - start));
  block.start = start;
  block.line_ends.clear();
  if (Status read = read_fully(file, start, block.bytes); !read) {
    return read;
  }
  const std::string_view bytes(block.bytes.data(), block.bytes.size());
  // Offsets count from the block's start, not the file's: "a\rb\r" gives 1 and 3.
  for (std::size_t at = bytes.find(kCarriageReturn); at != std::string_view::npos;
       at = bytes.find(kCarriageReturn, at + 1)) {
    block.line_ends.push_back(at);
  }
  return ok_status();
}

}  // namespace fm
