#include "log_stretch.h"

#include <algorithm>

#include "bbs/call_block.h"
#include "bbs/reverse_line_reader.h"

namespace fm {

// Walked from the end back with the recorder's own reading of blocks, so that the
// blocks found are exactly those the recorder would read. The read position after a
// block stands on the CR in front of its separator line; the line begins after the
// CR and the byte the reader drops with it.
Result<std::vector<std::uint64_t>> call_block_starts(const std::string& log_path,
                                                     std::uint64_t from, std::uint64_t end) {
  std::vector<std::uint64_t> starts;
  if (from >= end) {
    return starts;
  }
  ReverseLineReader log = TRY(ReverseLineReader::open(log_path, end));
  CallBlockBuilder builder;
  std::uint64_t start = log.read_position();
  while (start > from && log.read_position() > 0) {
    TRY(read_call_block(log, builder));
    const std::uint64_t at = log.read_position();
    const std::uint64_t begins = at == 0 ? 0 : at + 2;
    if (begins < start) {
      start = begins;
      starts.push_back(start);
    }
  }
  TRY(log.close());
  std::reverse(starts.begin(), starts.end());
  return starts;
}

}  // namespace fm
