#pragma once

// The byte searches one byte at a time: for what is left at the end of a text, and
// for texts too short for the wide searches. Shared by their implementations.

#include <cstddef>
#include <string_view>

#include "byte_search.h"

namespace fm::bytewise {

inline constexpr unsigned char kFirstShown = 32;
inline constexpr unsigned char kLastAscii = 126;

inline bool shows_blank(char code) {
  return code == ' ' || code == '\0';
}

inline std::size_t find_control_code_bytewise(std::string_view text, std::size_t begin) {
  while (begin < text.size() && static_cast<unsigned char>(text[begin]) >= kFirstShown) {
    ++begin;
  }
  return begin;
}

inline ControlCodeScan scan_bytewise(std::string_view text) {
  std::size_t begin = 0;
  bool printable = true;
  for (; begin < text.size(); ++begin) {
    const auto byte = static_cast<unsigned char>(text[begin]);
    if (byte < kFirstShown) {
      break;
    }
    printable = printable && byte <= kLastAscii;
  }
  return ControlCodeScan{begin, printable};
}

inline std::size_t length_bytewise(std::string_view text, std::size_t end) {
  while (end > 0 && shows_blank(text[end - 1])) {
    --end;
  }
  return end;
}

}  // namespace fm::bytewise
