#include "call_block.h"

#include <utility>

namespace fm {

bool is_separator_line(std::string_view line) {
  return line.starts_with("-----");
}

bool is_download_line(std::string_view line) {
  return line.find("(CPS ") != std::string_view::npos && line.find('[') != std::string_view::npos;
}

void CallBlockBuilder::add(std::string_view text) {
  // A line belongs to the block once an older one follows it; only the last
  // line given is still in doubt.
  if (has_last_given_) {
    accept_last_given();
  }
  line(0).assign(text);
  has_last_given_ = true;
}

void CallBlockBuilder::accept_last_given() {
  ++block_.line_count;
  const std::string& accepted = line(0);
  if (is_download_line(accepted) && block_.downloads.size() < kMaxDownloads) {
    block_.downloads.push_back(accepted);
  }
  // The accepted line becomes the header line and the header line the second line;
  // the second line's storage takes the next line given.
  last_given_ = (last_given_ + 2) % lines_.size();
}

CallBlock CallBlockBuilder::finish() && {
  block_.header_line = std::move(line(1));
  block_.second_line = std::move(line(2));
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
