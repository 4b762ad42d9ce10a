#include "bbs/reverse_line_reader.h"

#include <algorithm>

#include "text/text_ops.h"

namespace fm {
namespace {

constexpr char kCarriageReturn = '\r';
// How much of the log before the block in hand the system is asked to read ahead.
constexpr std::uint64_t kReadAheadStretch = std::uint64_t{1} << 20;

}  // namespace

Result<ReverseLineReader> ReverseLineReader::open(const std::string& path) {
  File file = TRY(File::open_read(path));
  const std::uint64_t length = TRY(file.size());
  return ReverseLineReader(std::move(file), length);
}

Result<ReverseLineReader> ReverseLineReader::open(const std::string& path, std::uint64_t end) {
  File file = TRY(File::open_read(path));
  const std::uint64_t length = TRY(file.size());
  return ReverseLineReader(std::move(file), std::min(length, end));
}

Result<std::string_view> ReverseLineReader::read_previous_line() {
  if (std::optional<std::string_view> line = take_line_in_hand()) {
    return *line;
  }
  const std::uint64_t end = position_;
  const bool found_line_end = TRY(skip_back_to_line_end());
  std::uint64_t begin = 0;
  if (found_line_end) {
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

// The next block ends at the read position, not at the start of the block in hand:
// the part of the line already in hand is read again, so that a line that crosses
// the blocks' boundary lies whole in the new block and needs no fetch of its own.
// The block in hand has already been searched by take_line_in_hand.
Result<bool> ReverseLineReader::skip_back_to_line_end() {
  while (position_ > 0) {
    TRY(load_block_ending_at(position_));
    if (step_back_in_block()) {
      return true;
    }
    position_ = block_.start;
  }
  return false;
}

// Searched forwards once, where the library's byte search is fast; the reader
// then takes the line ends backwards.
Status ReverseLineReader::load_block_ending_at(std::uint64_t end) {
  const std::uint64_t start = end > next_block_size_ ? end - next_block_size_ : 0;
  next_block_size_ = std::min(2 * next_block_size_, kLargestLogBlockSize);
  advise_stretch_before(start);
  const auto size = static_cast<std::size_t>(end - start);
  // The bytes are all read anew: a block that grows gives its old room back first,
  // rather than holding the old and the new room at once while copying.
  if (block_.bytes.capacity() < size) {
    std::vector<char>().swap(block_.bytes);
  }
  block_.bytes.resize(size);
  block_.start = start;
  block_.line_ends.clear();
  TRY(fetch(start, block_.bytes));
  const std::string_view bytes(block_.bytes.data(), block_.bytes.size());
  for (std::size_t at = bytes.find(kCarriageReturn); at != std::string_view::npos;
       at = bytes.find(kCarriageReturn, at + 1)) {
    block_.line_ends.push_back(static_cast<std::uint32_t>(at));
  }
  return ok_status();
}

// A walk that reads on past its first block is a whole-log walk: the system is
// asked for the next stretch while the walk still has one in hand, so that a disk
// not in the cache works ahead rather than block by block. One request a stretch;
// after-call mode, which mostly needs one block, asks for nothing.
void ReverseLineReader::advise_stretch_before(std::uint64_t start) {
  if (!advised_from_) {
    advised_from_ = start;
    return;
  }
  if (*advised_from_ == 0 || start >= *advised_from_ + kReadAheadStretch) {
    return;
  }
  const std::uint64_t from =
      *advised_from_ > kReadAheadStretch ? *advised_from_ - kReadAheadStretch : 0;
  file_.advise_will_read(from, *advised_from_ - from);
  advised_from_ = from;
}

Status ReverseLineReader::close() {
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
  TRY(fetch(begin, long_line_));
  return std::string_view(long_line_);
}

Status ReverseLineReader::fetch(std::uint64_t offset, std::span<char> buffer) {
  if (before_fetch_) {
    TRY(before_fetch_());
  }
  const std::size_t filled = TRY(read_filled_at(file_, offset, buffer));
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(filled), buffer.end(), '\0');
  return ok_status();
}

}  // namespace fm
