#include "call_block.h"

#include <utility>

namespace fm {

bool is_separator_line(std::string_view line) {
  return line.starts_with("-----");
}

bool is_download_line(std::string_view line) {
  return line.find("(CPS ") != std::string_view::npos && line.find('[') != std::string_view::npos;
}

void CallBlockBuilder::add(std::string_view line) {
  // A line belongs to the block once an older one follows it; only the last
  // line given is still in doubt.
  if (has_last_given_) {
    accept_last_given();
  }
  last_given_.assign(line);
  has_last_given_ = true;
}

void CallBlockBuilder::accept_last_given() {
  ++block_.line_count;
  if (is_download_line(last_given_) && block_.downloads.size() < kMaxDownloads) {
    block_.downloads.push_back(last_given_);
  }
  // The header line moves down to second line, the accepted line becomes the header.
  std::swap(block_.second_line, block_.header_line);
  std::swap(block_.header_line, last_given_);
}

CallBlock CallBlockBuilder::finish() && {
  return std::move(block_);
}

Result<CallBlock> read_call_block(ReverseLineReader& log) {
  CallBlockBuilder builder;
  bool separator_read = false;
  while (!separator_read && log.read_position() > 0) {
    Result<std::string_view> line = log.read_previous_line_view();
    if (!line) {
      return line.error();
    }
    separator_read = is_separator_line(*line);
    builder.add(*line);
  }
  return std::move(builder).finish();
}

}  // namespace fm
