#include "bbs/call_block.h"

#include <optional>
#include <utility>

namespace fm {

bool is_separator_line(std::string_view line) {
  return line.starts_with(kSeparatorMark);
}

bool is_download_line(std::string_view line) {
  return line.find("(CPS ") != std::string_view::npos && line.find('[') != std::string_view::npos;
}

void CallBlockBuilder::start_block() {
  line(1) = {};
  line(2) = {};
  has_last_given_ = false;
  download_count_ = 0;
  block_.line_count = 0;
}

void CallBlockBuilder::add(std::string_view text) {
  add_in_place(text);
  keep_lines_given();
}

void CallBlockBuilder::add_in_place(std::string_view text) {
  // A line belongs to the block once an older one follows it; only the last
  // line given is still in doubt.
  if (has_last_given_) {
    accept_last_given();
  }
  line(0) = text;
  last_given_is_download_ = is_download_line(text);
  has_last_given_ = true;
}

void CallBlockBuilder::keep_lines_given() {
  for (std::size_t index = 0; index < lines_.size(); ++index) {
    if (lines_[index].data() != kept_[index].data()) {
      kept_[index].assign(lines_[index]);
      lines_[index] = kept_[index];
    }
  }
}

void CallBlockBuilder::accept_last_given() {
  ++block_.line_count;
  if (last_given_is_download_ && download_count_ < kMaxDownloads) {
    take_download(line(0));
  }
  // The accepted line becomes the header line and the header line the second line;
  // the second line's storage takes the next line given.
  last_given_ = slot(2);
}

void CallBlockBuilder::take_download(std::string_view download) {
  if (download_count_ == block_.downloads.size()) {
    if (spare_downloads_.empty()) {
      block_.downloads.emplace_back();
    } else {
      block_.downloads.push_back(std::move(spare_downloads_.back()));
      spare_downloads_.pop_back();
    }
  }
  block_.downloads[download_count_].assign(download);
  ++download_count_;
}

CallBlock& CallBlockBuilder::finish_block() {
  block_.header_line.assign(line(1));
  block_.second_line.assign(line(2));
  // The strings beyond the downloads leave with their storage rather than being freed.
  std::vector<std::string>& downloads = block_.downloads;
  for (std::size_t index = download_count_; index < downloads.size(); ++index) {
    spare_downloads_.push_back(std::move(downloads[index]));
  }
  downloads.resize(download_count_);
  return block_;
}

CallBlock CallBlockBuilder::finish() && {
  return std::move(finish_block());
}

// Lines in hand are given in place; before a read that needs the file, the lines
// the builder still looks at are copied out of the block.
Status read_call_block(ReverseLineReader& log, CallBlockBuilder& builder) {
  builder.start_block();
  bool separator_read = false;
  while (!separator_read && log.read_position() > 0) {
    std::optional<std::string_view> line = log.take_line_in_hand();
    if (!line) {
      builder.keep_lines_given();
      Result<std::string_view> read = log.read_previous_line();
      if (!read) {
        return read.error();
      }
      line = *read;
    }
    separator_read = is_separator_line(*line);
    builder.add_in_place(*line);
  }
  return ok_status();
}

Result<CallBlock> read_call_block(ReverseLineReader& log) {
  CallBlockBuilder builder;
  if (Status read = read_call_block(log, builder); !read) {
    return read.error();
  }
  return std::move(builder).finish();
}

}  // namespace fm
