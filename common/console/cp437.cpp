#include "console/cp437.h"
#include "text/control_codes.h"

#include <array>

namespace fm {

namespace {

// Code page 437 in UTF-8: 1-31 and 127 as the PC's glyphs for those codes, 128-255
// as the standard Unicode mapping of the code page.
constexpr std::array<std::string_view, 256> kGlyphs = {
    " ", "☺", "☻",  "♥", "♦",  "♣", "♠", "•",  // 0-7
    "◘", "○", "◙",  "♂", "♀",  "♪", "♫", "☼",  // 8-15
    "►", "◄", "↕",  "‼", "¶",  "§", "▬", "↨",  // 16-23
    "↑", "↓", "→",  "←", "∟",  "↔", "▲", "▼",  // 24-31
    " ", "!", "\"", "#", "$",  "%", "&", "'",  // 32-39
    "(", ")", "*",  "+", ",",  "-", ".", "/",  // 40-47
    "0", "1", "2",  "3", "4",  "5", "6", "7",  // 48-55
    "8", "9", ":",  ";", "<",  "=", ">", "?",  // 56-63
    "@", "A", "B",  "C", "D",  "E", "F", "G",  // 64-71
    "H", "I", "J",  "K", "L",  "M", "N", "O",  // 72-79
    "P", "Q", "R",  "S", "T",  "U", "V", "W",  // 80-87
    "X", "Y", "Z",  "[", "\\", "]", "^", "_",  // 88-95
    "`", "a", "b",  "c", "d",  "e", "f", "g",  // 96-103
    "h", "i", "j",  "k", "l",  "m", "n", "o",  // 104-111
    "p", "q", "r",  "s", "t",  "u", "v", "w",  // 112-119
    "x", "y", "z",  "{", "|",  "}", "~", "⌂",  // 120-127
    "Ç", "ü", "é",  "â", "ä",  "à", "å", "ç",  // 128-135
    "ê", "ë", "è",  "ï", "î",  "ì", "Ä", "Å",  // 136-143
    "É", "æ", "Æ",  "ô", "ö",  "ò", "û", "ù",  // 144-151
    "ÿ", "Ö", "Ü",  "¢", "£",  "¥", "₧", "ƒ",  // 152-159
    "á", "í", "ó",  "ú", "ñ",  "Ñ", "ª", "º",  // 160-167
    "¿", "⌐", "¬",  "½", "¼",  "¡", "«", "»",  // 168-175
    "░", "▒", "▓",  "│", "┤",  "╡", "╢", "╖",  // 176-183
    "╕", "╣", "║",  "╗", "╝",  "╜", "╛", "┐",  // 184-191
    "└", "┴", "┬",  "├", "─",  "┼", "╞", "╟",  // 192-199
    "╚", "╔", "╩",  "╦", "╠",  "═", "╬", "╧",  // 200-207
    "╨", "╤", "╥",  "╙", "╘",  "╒", "╓", "╫",  // 208-215
    "╪", "┘", "┌",  "█", "▄",  "▌", "▐", "▀",  // 216-223
    "α", "ß", "Γ",  "π", "Σ",  "σ", "µ", "τ",  // 224-231
    "Φ", "Θ", "Ω",  "δ", "∞",  "φ", "ε", "∩",  // 232-239
    "≡", "±", "≥",  "≤", "⌠",  "⌡", "÷", "≈",  // 240-247
    "°", "∙", "·",  "√", "ⁿ",  "²", "■", " ",  // 248-255
};

// A device set to code page 437 takes the codes themselves, except the control
// codes; the PC glyphs of those have no byte of their own there.
constexpr std::array<char, 256> raw_bytes() {
  std::array<char, 256> bytes{};
  for (int code = 0; code < 256; ++code) {
    const bool control = is_control_code(static_cast<unsigned char>(code));
    bytes[static_cast<std::size_t>(code)] = control ? '?' : static_cast<char>(code);
  }
  bytes[0] = ' ';
  return bytes;
}

constexpr std::array<char, 256> kRawBytes = raw_bytes();

}  // namespace

std::string_view cp437_glyph(unsigned char code) {
  return kGlyphs[code];
}

std::string_view display_bytes(unsigned char code, bool raw_cp437) {
  if (raw_cp437) {
    return std::string_view(&kRawBytes[code], 1);
  }
  return cp437_glyph(code);
}

}  // namespace fm
