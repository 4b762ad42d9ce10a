#include "byte_search.h"

#include <cstdint>
#include <cstring>

namespace fm {
namespace {

constexpr std::size_t kWord = sizeof(std::uint64_t);
constexpr std::uint64_t kOnes = 0x0101010101010101U;
constexpr std::uint64_t kHighBits = 0x8080808080808080U;
constexpr unsigned char kFirstShown = 32;
constexpr unsigned char kLastAscii = 126;
constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7FU;

std::uint64_t load_word(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, kWord);
  return word;
}

// Non-zero when a byte of word is below bound (at most 128). It may flag a byte
// above a true one, never when there is none, so it only tells where to look.
std::uint64_t has_byte_below(std::uint64_t word, unsigned char bound) {
  return (word - kOnes * bound) & ~word & kHighBits;
}

// Non-zero when a byte of word is 127 or above; no carry crosses a byte.
std::uint64_t has_byte_above_ascii(std::uint64_t word) {
  return (((word & kLowSevenBits) + kOnes) | word) & kHighBits;
}

bool shows_blank(char code) {
  return code == ' ' || code == '\0';
}

}  // namespace

std::size_t find_control_code(std::string_view text) {
  std::size_t begin = 0;
  while (begin + kWord <= text.size() &&
         has_byte_below(load_word(text.data() + begin), kFirstShown) == 0) {
    begin += kWord;
  }
  while (begin < text.size() && static_cast<unsigned char>(text[begin]) >= kFirstShown) {
    ++begin;
  }
  return begin;
}

ControlCodeScan scan_to_control_code(std::string_view text) {
  std::size_t begin = 0;
  std::uint64_t above_ascii = 0;
  for (; begin + kWord <= text.size(); begin += kWord) {
    const std::uint64_t word = load_word(text.data() + begin);
    if (has_byte_below(word, kFirstShown) != 0) {
      break;
    }
    above_ascii |= has_byte_above_ascii(word);
  }
  bool printable = above_ascii == 0;
  for (; begin < text.size(); ++begin) {
    const auto byte = static_cast<unsigned char>(text[begin]);
    if (byte < kFirstShown) {
      break;
    }
    printable = printable && byte <= kLastAscii;
  }
  return ControlCodeScan{begin, printable};
}

std::size_t length_without_trailing_blanks(std::string_view text) {
  const std::uint64_t blanks = kOnes * ' ';
  std::size_t end = text.size();
  while (end >= kWord && load_word(text.data() + end - kWord) == blanks) {
    end -= kWord;
  }
  while (end > 0 && shows_blank(text[end - 1])) {
    --end;
  }
  return end;
}

}  // namespace fm
