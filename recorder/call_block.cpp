#include "call_block.h"

#include <utility>

namespace fm {

bool is_separator_line(std::string_view line) {
  return line.starts_with("-----");
}

bool is_download_line(std::string_view line) {
  return line.find("(CPS ") != std::string_view::npos && line.find('[') != std::string_view::npos;
}

void CallBlockBuilder::add(std::string line) {
  // A line belongs to the block once an older one follows it; only the last
  // line given is still in doubt.
  if (last_given_) {
    accept(std::move(*last_given_));
  }
  last_given_ = std::move(line);
}

void CallBlockBuilder::accept(std::string line) {
  ++block_.line_count;
  if (is_download_line(line) && block_.downloads.size() < kMaxDownloads) {
    block_.downloads.push_back(line);
  }
  block_.second_line = std::move(block_.header_line);
  block_.header_line = std::move(line);
}

CallBlock CallBlockBuilder::finish() && {
  return std::move(block_);
}

Result<CallBlock> read_call_block(ReverseLineReader& log) {
  CallBlockBuilder builder;
  bool separator_read = false;
  while (!separator_read && log.read_position() > 0) {
    Result<std::string> line = log.read_previous_line();
    if (!line) {
      return line.error();
    }
    separator_read = is_separator_line(*line);
    builder.add(std::move(line).value());
  }
  return std::move(builder).finish();
}

}  // namespace fm
