#pragma once

#include <string_view>

namespace fm {

// The UTF-8 glyph of a code page 437 character as the PC shows it; code 0 is a blank.
std::string_view cp437_glyph(unsigned char code);

}  // namespace fm
