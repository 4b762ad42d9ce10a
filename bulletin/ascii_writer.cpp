#include "ascii_writer.h"

#include <array>

#include "display_codes.h"

namespace fm {
namespace {

constexpr unsigned char kFirstHigh = 128;
constexpr unsigned char kHorizontalLine = 196;
constexpr unsigned char kUpperHalfBlock = 223;
constexpr unsigned char kSharpS = 225;

// The letters and signs of codes 128 to 175 as the nearest ASCII, so that a
// caller's "Müller" reads "Muller" rather than "M?ller".
constexpr std::array<std::string_view, 48> kLatin{
    "C", "u",  "e",  "a", "a", "a", "a", "c", "e", "e", "e", "i",   "i",   "i", "A",  "A",
    "E", "ae", "AE", "o", "o", "o", "u", "u", "y", "O", "U", "c",   "L",   "Y", "Pt", "f",
    "a", "i",  "o",  "u", "n", "N", "a", "o", "?", "-", "-", "1/2", "1/4", "!", "<<", ">>"};

std::string_view ascii_of(unsigned char code) {
  if (code == kHorizontalLine) {
    return "-";
  }
  if (code == kUpperHalfBlock) {
    return "#";
  }
  if (code == kSharpS) {
    return "ss";
  }
  // Below 128 the subtraction wraps round to a huge index, which the bounds test refuses too. Code
  // 129 gives index 1, "u"; code 176 gives 48, past the table, and becomes "?".
  const std::size_t index = code - std::size_t{kFirstHigh};
  if (code >= kFirstHigh && index < kLatin.size()) {
    return kLatin[index];
  }
  return "?";
}

}  // namespace

std::string ascii_bulletin(const DisplayText& display_text) {
  std::string text;
  for (const DisplayText::Piece& piece : display_text.pieces()) {
    if (piece.code) {
      continue;
    }
    for (const char c : piece.text) {
      const auto code = static_cast<unsigned char>(c);
      if (code >= kFirstHigh) {
        text += ascii_of(code);
      } else {
        text += c;
      }
    }
  }
  return text;
}

}  // namespace fm
