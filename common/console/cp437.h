#pragma once

#include <string_view>

namespace fm {

// The UTF-8 glyph of a code page 437 character as the PC shows it; code 0 is a blank.
std::string_view cp437_glyph(unsigned char code);

// The bytes that show a character that the screen holds: its UTF-8 glyph, or with
// raw_cp437 the code itself. Never a control byte, so data cannot steer a terminal.
std::string_view display_bytes(unsigned char code, bool raw_cp437);

}  // namespace fm
