#include "log_blocks.h"

#include <algorithm>
#include <utility>

#include "bbs/call_block.h"
#include "bbs/reverse_line_reader.h"
#include "platform/file.h"

namespace fm {

// Walked from the end back with the recorder's own reading of blocks, so that the
// blocks found are exactly those the recorder would read. The read position after a
// block stands on the CR in front of its separator line; the line begins after the
// CR and the byte the reader drops with it.
Result<std::vector<LogBlock>> read_blocks(const std::string& log_path, std::uint64_t from,
                                          std::uint64_t end, const SpeedClasses& classes) {
  std::vector<LogBlock> blocks;
  if (from >= end) {
    return blocks;
  }
  ReverseLineReader log = TRY(ReverseLineReader::open(log_path, end));
  CallBlockBuilder builder;
  std::uint64_t start = log.read_position();
  while (start > from && log.read_position() > 0) {
    TRY(read_call_block(log, builder));
    const std::uint64_t at = log.read_position();
    const std::uint64_t begins = at == 0 ? 0 : at + 2;
    if (begins < start) {
      LogBlock& block = blocks.emplace_back(LogBlock{begins, start, std::nullopt});
      block.call = parse_call(builder.finish_block(), classes);
      start = begins;
    }
  }
  TRY(log.close());
  std::reverse(blocks.begin(), blocks.end());
  return blocks;
}

Result<std::uint64_t> complete_lines_end(const std::string& log_path, std::uint64_t size) {
  constexpr std::uint64_t kPiece = kLogBlockSize;
  File log = TRY(File::open_read(log_path));
  std::uint64_t end = size;
  while (end > 0) {
    const std::uint64_t start = end > kPiece ? end - kPiece : 0;
    const std::string piece = TRY(read_span(log, start, static_cast<std::size_t>(end - start)));
    if (const std::size_t line_feed = piece.rfind('\n'); line_feed != std::string::npos) {
      end = start + line_feed + 1;
      break;
    }
    end = start;
  }
  TRY(log.close());
  return end;
}

}  // namespace fm
