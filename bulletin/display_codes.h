#pragma once

// The display file read as the BBS reads it: text between the colour codes and
// the clear-screen code, which take no room on the caller's screen. The forms of
// the bulletin for other terminals are written from it, so that they show what the
// BBS shows, byte for byte.

#include <optional>
#include <string_view>
#include <vector>

namespace fm {

enum class DisplayCode { kLightGrey, kWhite, kYellow, kLightRed, kClearScreen };

// A run of text, or one code.
struct DisplayPiece {
  std::string_view text;
  std::optional<DisplayCode> code;
};

// The display file's bytes cut into pieces, left to right; the pieces view text.
std::vector<DisplayPiece> display_pieces(std::string_view text);

}  // namespace fm
