#include "screen.h"

#include <algorithm>

namespace fm {

namespace {

constexpr unsigned char kBell = 7;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCursorUp = 30;
constexpr unsigned char kBlank = ' ';

}  // namespace

bool shows_blank(const Cell& cell) {
  return cell.code == kBlank || cell.code == 0;
}

Screen::Screen(ScreenListener* listener) : listener_(listener) {
  cells_.fill(blank_row());
}

void Screen::set_colour(Colour colour) {
  colour_ = colour;
  if (listener_) {
    listener_->colour_set(colour);
  }
}

void Screen::put(unsigned char code) {
  switch (code) {
    case kBell:
      if (listener_) {
        listener_->bell();
      }
      return;
    case kLineFeed:
      end_line();
      return;
    case kCursorUp:
      up();
      return;
    default:
      show(code);
  }
}

void Screen::end_line() {
  next_row();
}

void Screen::clear() {
  cells_.fill(blank_row());
  row_ = 1;
  column_ = 1;
  if (listener_) {
    listener_->screen_cleared(colour_);
  }
}

const Cell& Screen::cell(int row, int column) const {
  return row_cells(row).at(static_cast<std::size_t>(column - 1));
}

const ScreenRow& Screen::row_cells(int row) const {
  return cells_.at(static_cast<std::size_t>(row - 1));
}

std::string Screen::row_text(int row) const {
  const ScreenRow& cells = row_cells(row);
  auto end = std::find_if_not(cells.rbegin(), cells.rend(), shows_blank).base();
  std::string text;
  for (auto it = cells.begin(); it != end; ++it) {
    text.push_back(static_cast<char>(it->code));
  }
  return text;
}

void Screen::show(unsigned char code) {
  cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] =
      Cell{code, colour_};
  if (listener_) {
    listener_->character_written(code, colour_);
  }
  if (column_ == kScreenColumns) {
    next_row();
  } else {
    ++column_;
  }
}

void Screen::next_row() {
  if (row_ == kScreenRows) {
    scroll_up();
  } else {
    ++row_;
  }
  column_ = 1;
  if (listener_) {
    listener_->line_ended();
  }
}

// The top row is reported before it is lost, so plain mode can write it as final.
void Screen::scroll_up() {
  if (listener_) {
    listener_->row_scrolling_off(cells_.front());
  }
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back() = blank_row();
}

void Screen::up() {
  if (row_ == 1) {
    return;
  }
  --row_;
  if (listener_) {
    listener_->cursor_moved_up();
  }
}

ScreenRow Screen::blank_row() const {
  ScreenRow row;
  row.fill(Cell{kBlank, colour_});
  return row;
}

}  // namespace fm
