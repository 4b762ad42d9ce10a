#pragma once

// The console as an 80 x 25 grid of characters and colours with a cursor. Both
// output modes render from it, and tests read back what a sysop would see.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen_row.h"

namespace fm {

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
