#include "terminal_writer.h"

#include "console/cp437.h"
#include "display_codes.h"

namespace fm {
namespace {

// No attribute of the caller's screen may stay in force before the first code.
constexpr std::string_view kReset = "\x1b[0m";

// The bright colours as bold with the normal colour, as ANSI.SYS and the BBS
// terminals of every age take them; each on black, all attributes reset first.
std::string_view sequence(DisplayCode code) {
  switch (code) {
    case DisplayCode::kLightGrey:
      return "\x1b[0;37;40m";
    case DisplayCode::kWhite:
      return "\x1b[0;1;37;40m";
    case DisplayCode::kYellow:
      return "\x1b[0;1;33;40m";
    case DisplayCode::kLightRed:
      return "\x1b[0;1;31;40m";
    case DisplayCode::kClearScreen:
      return "\x1b[2J\x1b[H";
  }
  return "";
}

}  // namespace

std::string ansi_bulletin(const DisplayText& display_text) {
  std::string text(kReset);
  for (const DisplayText::Piece& piece : display_text.pieces()) {
    text += piece.code ? sequence(*piece.code) : piece.text;
  }
  return text;
}

std::string utf8_bulletin(const DisplayText& display_text) {
  constexpr unsigned char kLastAscii = 127;
  std::string text;
  for (const char c : ansi_bulletin(display_text)) {
    const auto code = static_cast<unsigned char>(c);
    if (code > kLastAscii) {
      text += cp437_glyph(code);
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace fm
