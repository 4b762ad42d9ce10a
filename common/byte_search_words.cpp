// Byte searches a word of eight bytes at a time, on any machine.

#include "byte_search.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "byte_search_bytewise.h"

namespace fm {
namespace {

using bytewise::find_control_code_bytewise;
using bytewise::kFirstShown;
using bytewise::length_bytewise;
using bytewise::scan_bytewise;

constexpr std::size_t kWord = sizeof(std::uint64_t);
constexpr std::uint64_t kOnes = 0x0101010101010101U;
constexpr std::uint64_t kHighBits = 0x8080808080808080U;
constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7FU;
constexpr std::size_t kBitsPerByte = 8;
// Words are loaded from memory as they lie, so the first byte is the lowest only on
// little-endian machines; others take the bytewise paths.
constexpr bool kLowByteFirst = std::endian::native == std::endian::little;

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

// The high bit of each byte of word that is not zero; no carry crosses a byte.
std::uint64_t non_zero_bytes(std::uint64_t word) {
  return (((word & kLowSevenBits) + kLowSevenBits) | word) & kHighBits;
}

// The high bit of each byte of word that shows something: neither blank nor 0.
std::uint64_t shown_bytes(std::uint64_t word) {
  return non_zero_bytes(word) & non_zero_bytes(word ^ (kOnes * ' '));
}

// All bits of the first count bytes of a word (count below 8).
std::uint64_t bytes_before(std::size_t count) {
  return (std::uint64_t{1} << (count * kBitsPerByte)) - 1;
}

}  // namespace

std::size_t find_control_code(std::string_view text) {
  std::size_t begin = 0;
  while (begin + kWord <= text.size() &&
         has_byte_below(load_word(text.data() + begin), kFirstShown) == 0) {
    begin += kWord;
  }
  return find_control_code_bytewise(text, begin);
}

// A word at a time. The last word may overlap the one before; its bytes before
// the control code, if any, are judged again, which changes nothing.
ControlCodeScan scan_to_control_code(std::string_view text) {
  if (!kLowByteFirst || text.size() < kWord) {
    return scan_bytewise(text);
  }
  std::uint64_t above_ascii = 0;
  for (std::size_t begin = 0;; begin += kWord) {
    const bool last = begin + kWord >= text.size();
    begin = last ? text.size() - kWord : begin;
    const std::uint64_t word = load_word(text.data() + begin);
    if (const std::uint64_t below = has_byte_below(word, kFirstShown); below != 0) {
      // The lowest byte flagged is a true one.
      const std::size_t at = static_cast<std::size_t>(std::countr_zero(below)) / kBitsPerByte;
      above_ascii |= has_byte_above_ascii(word) & bytes_before(at);
      return ControlCodeScan{begin + at, above_ascii == 0};
    }
    above_ascii |= has_byte_above_ascii(word);
    if (last) {
      return ControlCodeScan{text.size(), above_ascii == 0};
    }
  }
}

std::size_t length_without_trailing_blanks(std::string_view text) {
  std::size_t end = text.size();
  if (!kLowByteFirst) {
    return length_bytewise(text, end);
  }
  for (; end >= kWord; end -= kWord) {
    const std::uint64_t shown = shown_bytes(load_word(text.data() + end - kWord));
    if (shown != 0) {
      const auto highest = static_cast<std::size_t>(std::bit_width(shown)) - 1;
      return end - kWord + highest / kBitsPerByte + 1;
    }
  }
  return length_bytewise(text, end);
}

}  // namespace fm
