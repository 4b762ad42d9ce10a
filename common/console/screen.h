#pragma once

// The console as an 80 x 25 grid of characters and colours with a cursor. Both
// output modes render from it, and tests read back what a sysop would see.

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

// Told of every change of the screen, in order; a renderer turns these into bytes.
class ScreenListener {
 public:
  virtual ~ScreenListener() = default;
  // A character was put at (row, column) before the cursor moved on.
  virtual void character_written(unsigned char code, Colour colour) = 0;
  // Characters put one after another on one row, none of them 7, 10 or 30; the same
  // as a character_written for each.
  virtual void text_written(std::string_view codes, Colour colour) {
    for (char code : codes) {
      character_written(static_cast<unsigned char>(code), colour);
    }
  }
  // The cursor moved to column 1 of the next row (end of line, line feed or wrap).
  virtual void line_ended() = 0;
  // The cursor moved one row up (not sent on the top row, where nothing happens).
  virtual void cursor_moved_up() = 0;
  virtual void bell() = 0;
  // Whole screen blanked in the given colour; cursor home.
  virtual void screen_cleared(Colour colour) = 0;
  // The top row is about to leave the screen because the bottom row scrolled.
  virtual void row_scrolling_off(const ScreenRow& row) = 0;
  // The program chose a colour for later text; nothing on the screen changed yet.
  virtual void colour_set(Colour /*colour*/) {}
};

// The screen model. Rows and columns count from 1, as the console operations do.
class Screen {
 public:
  explicit Screen(ScreenListener* listener = nullptr);

  void set_colour(Colour colour);
  Colour colour() const { return colour_; }

  // Puts one character; codes 7, 10 and 30 act instead of being shown.
  void put(unsigned char code);
  // Puts each character of text as put does.
  void put_text(std::string_view text);
  void end_line();
  void clear();

  int row() const { return row_; }
  int column() const { return column_; }
  Cell cell(int row, int column) const;
  const ScreenRow& row_cells(int row) const;
  // The codes of a row with trailing blanks (and code 0) removed; for tests and plain mode.
  std::string row_text(int row) const;

 private:
  void show(unsigned char code);
  // Shows the characters of text from its start that fit on the row and are shown
  // rather than acted on; returns how many it took.
  std::size_t show_run(std::string_view text);
  void next_row();
  void scroll_up();
  void up();
  ScreenRow& row_to_change(int row);

  // A ring of rows: screen row 1 is cells_[top_], so scrolling moves no cells.
  std::array<ScreenRow, kScreenRows> cells_;
  int top_ = 0;
  int row_ = 1;
  int column_ = 1;
  Colour colour_;
  ScreenListener* listener_;
};

}  // namespace fm
