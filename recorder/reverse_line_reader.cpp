#include "reverse_line_reader.h"

#include <algorithm>
#include <system_error>

#include "text_ops.h"

namespace fm {

Result<ReverseLineReader> ReverseLineReader::open(const std::string& path) {
  Result<File> file = File::open_read(path);
  if (!file) {
    return file.error();
  }
  Result<std::uint64_t> length = file->size();
  if (!length) {
    return length.error();
  }
  return ReverseLineReader(std::move(file).value(), *length);
}

Result<std::string> ReverseLineReader::read_previous_line() {
  Result<std::string_view> line = read_previous_line_view();
  if (!line) {
    return line.error();
  }
  return std::string(*line);
}

Result<std::string_view> ReverseLineReader::read_previous_line_view() {
  if (std::optional<std::string_view> line = take_line_in_hand()) {
    return *line;
  }
  const std::uint64_t end = position_;
  Result<bool> found_line_end = skip_back_to_line_end();
  if (!found_line_end) {
    return found_line_end.error();
  }
  std::uint64_t begin = 0;
  if (*found_line_end) {
    // Skip the CR itself and the byte after it, the LF of a CR LF.
    begin = std::min(position_ + 2, end);
  }
  return line_text(begin, end);
}

// Most lines end in the block in hand: they are taken without a fetch or an error
// to report, the same as skip_back_to_line_end and line_text would take them.
std::optional<std::string_view> ReverseLineReader::take_line_in_hand() {
  if (position_ == 0 || position_ - 1 < block_.start || position_ > block_.end()) {
    return std::nullopt;
  }
  const std::uint64_t end = position_;
  if (!step_back_in_block()) {
    return std::nullopt;
  }
  // Past the CR and the LF of a CR LF; the line lies in the block, which reaches end.
  const std::uint64_t begin = std::min(position_ + 2, end);
  const auto length =
      static_cast<std::size_t>(std::min<std::uint64_t>(end - begin, kMaxTextLength));
  return std::string_view(block_.bytes.data() + (begin - block_.start), length);
}

bool ReverseLineReader::step_back_in_block() {
  const std::uint64_t examined_from = position_ - block_.start;
  while (!block_.line_ends.empty() && block_.line_ends.back() >= examined_from) {
    block_.line_ends.pop_back();
  }
  if (block_.line_ends.empty()) {
    return false;
  }
  position_ = block_.start + block_.line_ends.back();
  block_.line_ends.pop_back();
  return true;
}

Result<bool> ReverseLineReader::skip_back_to_line_end() {
  while (position_ > 0) {
    if (position_ - 1 < block_.start || position_ > block_.end()) {
      if (Status loaded = load_block_ending_at(position_); !loaded) {
        return loaded.error();
      }
    }
    if (step_back_in_block()) {
      return true;
    }
    position_ = block_.start;
  }
  return false;
}

Status ReverseLineReader::load_block_ending_at(std::uint64_t end) {
  if (before_fetch_) {
    if (Status done = before_fetch_(); !done) {
      return done;
    }
  }
  if (read_ahead_) {
    if (std::optional<Status> taken = read_ahead_->take(end, block_)) {
      return *taken;
    }
    read_ahead_.reset();  // not where it reads: each block is fetched in turn
  }
  const std::uint64_t start = end > kLogBlockSize ? end - kLogBlockSize : 0;
  return fill_log_block(file_, start, end, block_);
}

bool ReverseLineReader::start_read_ahead() {
  try {
    read_ahead_ = std::make_unique<LogReadAhead>(file_, position_, kLogBlockSize);
  } catch (const std::system_error&) {
    return false;  // read without it
  }
  return true;
}

Status ReverseLineReader::close() {
  read_ahead_.reset();
  return file_.close();
}

Result<std::string_view> ReverseLineReader::line_text(std::uint64_t begin, std::uint64_t end) {
  const std::size_t length =
      static_cast<std::size_t>(std::min<std::uint64_t>(end - begin, kMaxTextLength));
  if (begin >= block_.start && begin + length <= block_.end()) {
    return std::string_view(block_.bytes.data() + (begin - block_.start), length);
  }
  // The line starts beyond the block in hand, or runs past it: fetch its first bytes.
  long_line_.assign(length, '\0');
  if (Status read = read_fully(file_, begin, long_line_); !read) {
    return read.error();
  }
  return std::string_view(long_line_);
}

}  // namespace fm
