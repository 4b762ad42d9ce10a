#include "log_positions.h"

#include <charconv>
#include <span>
#include <vector>

#include "platform/directory.h"
#include "platform/file.h"

namespace fm {
namespace {

constexpr std::string_view kFirstLine = "FMWATCH.POS 1";
constexpr std::uint64_t kFnvOffsetBasis = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
constexpr std::size_t kLongestFile = std::size_t{1} << 20;

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = kFnvOffsetBasis;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= kFnvPrime;
  }
  return hash;
}

std::string hex16(std::uint64_t value) {
  std::string text(16, '0');
  // Fills from the last digit backwards, so leading zeros stay and the width is the one parse_line
  // insists on.
  for (std::size_t digit = 16; digit-- > 0; value >>= 4) {
    text[digit] = "0123456789abcdef"[value & 0xF];
  }
  return text;
}

template <typename Number>
bool parse_number(std::string_view text, int base, Number& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // from_chars stops quietly at the first character that is no digit; without the test of stop,
  // "12x" would pass as 12.
  return !text.empty() && error == std::errc() && stop == end;
}

// '<offset> <digest> <name>'; false for a line that is not one.
bool parse_line(std::string_view line, LogPositions& positions) {
  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  // The name is all that follows the second space, so it may hold spaces itself, but not be empty.
  if (second == std::string_view::npos || second + 1 == line.size()) {
    return false;
  }
  LogPosition position;
  if (!parse_number(line.substr(0, first), 10, position.offset) || second - first - 1 != 16 ||
      !parse_number(line.substr(first + 1, second - first - 1), 16, position.digest)) {
    return false;
  }
  // emplace refuses a name already there, so a log listed twice makes the text foreign.
  return positions.emplace(std::string(line.substr(second + 1)), position).second;
}

}  // namespace

std::string position_file_path(const std::string& home) {
  return home + std::string(kPositionFileName);
}

std::string positions_text(const LogPositions& positions) {
  std::string text = std::string(kFirstLine) + "\n";
  for (const auto& [name, position] : positions) {
    if (name.find_first_of("\r\n") != std::string::npos) {
      continue;
    }
    text += std::to_string(position.offset) + " " + hex16(position.digest) + " " + name + "\n";
  }
  return text;
}

std::optional<LogPositions> parse_positions(std::string_view text) {
  if (!text.starts_with(std::string(kFirstLine) + "\n")) {
    return std::nullopt;
  }
  text.remove_prefix(kFirstLine.size() + 1);
  LogPositions positions;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // The last line needs its line end too, so a text cut off within a name is not taken for a
    // shorter name.
    if (end == std::string_view::npos || !parse_line(text.substr(0, end), positions)) {
      return std::nullopt;
    }
    text.remove_prefix(end + 1);
  }
  return positions;
}

Result<LogPosition> position_in(const std::string& path, std::uint64_t offset) {
  // Offset 6000 hashes bytes 1904 to 5999; offset 100 hashes from 0, as the subtraction would wrap
  // below zero.
  const std::uint64_t from = offset > kDigestSpan ? offset - kDigestSpan : 0;
  File file = TRY(File::open_read(path));
  const std::string bytes = TRY(read_span(file, from, static_cast<std::size_t>(offset - from)));
  TRY(file.close());
  return LogPosition{offset, fnv1a(bytes)};
}

Result<bool> still_holds(const std::string& path, std::uint64_t size, const LogPosition& position) {
  // A log shorter than the offset cannot hold those bytes, so it is not opened at all.
  if (size < position.offset) {
    return false;
  }
  return TRY(position_in(path, position.offset)) == position;
}

Result<std::optional<std::string>> read_position_file(const std::string& path) {
  if (!entry_exists(path)) {
    return std::optional<std::string>();
  }
  File file = TRY(File::open_read(path));
  std::string text = TRY(read_span(file, 0, kLongestFile));
  TRY(file.close());
  return std::optional<std::string>(std::move(text));
}

Result<bool> readable_to(const std::string& path, std::uint64_t size) {
  if (size == 0) {
    return true;
  }
  const File file = TRY(File::open_read(path));
  char last = 0;
  return TRY(read_filled_at(file, size - 1, std::span<char>(&last, 1))) == 1;
}

}  // namespace fm
