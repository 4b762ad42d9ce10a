#include "reverse_line_reader.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "text_ops.h"

namespace fm {
namespace {

constexpr char kCarriageReturn = '\r';

// Fills all of buffer from offset. A log cut short while it is read leaves
// zero bytes where it ended, so the read position stays consistent.
Status read_fully(const File& file, std::uint64_t offset, std::span<char> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    Result<std::size_t> count = file.read_at(offset + filled, buffer.subspan(filled));
    if (!count) {
      return count.error();
    }
    if (*count == 0) {
      std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(filled), buffer.end(), '\0');
      break;
    }
    filled += *count;
  }
  return ok_status();
}

}  // namespace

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
  if (position_ == 0 || position_ - 1 < buffer_start_ || position_ > buffer_end()) {
    return std::nullopt;
  }
  const std::uint64_t examined_from = position_ - buffer_start_;
  while (!line_ends_.empty() && line_ends_.back() >= examined_from) {
    line_ends_.pop_back();
  }
  if (line_ends_.empty()) {
    return std::nullopt;
  }
  const std::uint64_t end = position_;
  position_ = buffer_start_ + line_ends_.back();
  line_ends_.pop_back();
  // Past the CR and the LF of a CR LF; the line lies in the block, which reaches end.
  const std::uint64_t begin = std::min(position_ + 2, end);
  const auto length =
      static_cast<std::size_t>(std::min<std::uint64_t>(end - begin, kMaxTextLength));
  return std::string_view(buffer_.data() + (begin - buffer_start_), length);
}

Result<bool> ReverseLineReader::skip_back_to_line_end() {
  while (position_ > 0) {
    if (position_ - 1 < buffer_start_ || position_ > buffer_end()) {
      if (Status loaded = load_block_ending_at(position_); !loaded) {
        return loaded.error();
      }
    }
    const std::uint64_t examined_from = position_ - buffer_start_;
    while (!line_ends_.empty() && line_ends_.back() >= examined_from) {
      line_ends_.pop_back();
    }
    if (!line_ends_.empty()) {
      position_ = buffer_start_ + line_ends_.back();
      line_ends_.pop_back();
      return true;
    }
    position_ = buffer_start_;
  }
  return false;
}

Status ReverseLineReader::load_block_ending_at(std::uint64_t end) {
  if (before_fetch_) {
    if (Status done = before_fetch_(); !done) {
      return done;
    }
  }
  const std::uint64_t start = end > kLogBlockSize ? end - kLogBlockSize : 0;
  buffer_.resize(static_cast<std::size_t>(end - start));
  buffer_start_ = start;
  if (Status read = read_fully(file_, start, buffer_); !read) {
    return read;
  }
  // Searched forwards once, where the library's byte search is fast, then used backwards.
  line_ends_.clear();
  const std::string_view bytes(buffer_.data(), buffer_.size());
  for (std::size_t at = bytes.find(kCarriageReturn); at != std::string_view::npos;
       at = bytes.find(kCarriageReturn, at + 1)) {
    line_ends_.push_back(at);
  }
  return ok_status();
}

Result<std::string_view> ReverseLineReader::line_text(std::uint64_t begin, std::uint64_t end) {
  const std::size_t length =
      static_cast<std::size_t>(std::min<std::uint64_t>(end - begin, kMaxTextLength));
  if (begin >= buffer_start_ && begin + length <= buffer_end()) {
    return std::string_view(buffer_.data() + (begin - buffer_start_), length);
  }
  // The line starts beyond the block in hand, or runs past it: fetch its first bytes.
  long_line_.assign(length, '\0');
  if (Status read = read_fully(file_, begin, long_line_); !read) {
    return read.error();
  }
  return std::string_view(long_line_);
}

}  // namespace fm
