#pragma once

// One row of the 80 x 25 screen: its cells' codes and colours.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace fm {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// A pair from the 16-colour PC text palette: foreground 0-15 on background 0-7.
struct Colour {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  friend bool operator==(Colour, Colour) = default;
};

namespace palette {
inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kLightGrey = 7;
inline constexpr std::uint8_t kDarkGrey = 8;
inline constexpr std::uint8_t kLightRed = 12;
inline constexpr std::uint8_t kYellow = 14;
inline constexpr std::uint8_t kWhite = 15;
}  // namespace palette

struct Cell {
  unsigned char code = ' ';
  Colour colour;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Code 0 shows as a blank too, and counts as one where trailing blanks are cut.
// Inline: every row written is searched from its end with it.
inline bool shows_blank(char code) {
  return code == ' ' || code == 0;
}
inline bool shows_blank(const Cell& cell) {
  return shows_blank(static_cast<char>(cell.code));
}

// One row of the screen. Codes and colours are held apart, so a run of text is one
// copy, its colour one fill, and the codes read back as text.
class ScreenRow {
 public:
  // A row of blanks in colour.
  explicit ScreenRow(Colour colour = {});

  // The cell in column index + 1.
  Cell operator[](std::size_t index) const;
  std::string_view codes() const { return std::string_view(codes_.data(), codes_.size()); }
  // The codes up to the last one that shows something: trailing blanks and code 0 cut.
  std::string_view shown_codes() const;
  // True when every code put since the row was blanked was printable ASCII (32-126),
  // so the row needs no translation to be shown.
  bool only_printable_ascii() const { return only_printable_ascii_; }

  // Puts codes from column index + 1 on, all in colour; the caller keeps them on the
  // row and tells whether they are all printable ASCII.
  void put(std::size_t index, std::string_view codes, Colour colour, bool printable_ascii);
  void blank(Colour colour);

  // Rows are equal when they show the same; how they came to be does not count.
  friend bool operator==(const ScreenRow& a, const ScreenRow& b) {
    return a.codes_ == b.codes_ && a.colours_ == b.colours_;
  }

 private:
  std::array<char, kScreenColumns> codes_{};
  // Foreground in the low four bits, background in the high four: one fill a run.
  std::array<std::uint8_t, kScreenColumns> colours_{};
  bool only_printable_ascii_ = true;
};

}  // namespace fm
