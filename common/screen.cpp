#include "screen.h"

#include <algorithm>

namespace fm {

namespace {

constexpr unsigned char kBell = 7;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCursorUp = 30;
constexpr unsigned char kBlank = ' ';

// The codes that act are all below the blank, so most text is passed by one test.
bool acted_on(unsigned char code) {
  return code < kBlank && (code == kBell || code == kLineFeed || code == kCursorUp);
}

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

void Screen::put_text(std::string_view text) {
  while (!text.empty()) {
    std::size_t shown = show_run(text);
    if (shown == 0) {
      put(static_cast<unsigned char>(text.front()));
      shown = 1;
    }
    text.remove_prefix(shown);
  }
}

void Screen::end_line() {
  next_row();
}

void Screen::clear() {
  cells_.fill(blank_row());
  top_ = 0;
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
  if (row < 1 || row > kScreenRows) {
    return cells_.at(static_cast<std::size_t>(row - 1));  // throws: no such row
  }
  return cells_[static_cast<std::size_t>((top_ + row - 1) % kScreenRows)];
}

ScreenRow& Screen::row_to_change(int row) {
  return cells_[static_cast<std::size_t>((top_ + row - 1) % kScreenRows)];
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
  row_to_change(row_)[static_cast<std::size_t>(column_ - 1)] = Cell{code, colour_};
  if (listener_) {
    listener_->character_written(code, colour_);
  }
  if (column_ == kScreenColumns) {
    next_row();
  } else {
    ++column_;
  }
}

std::size_t Screen::show_run(std::string_view text) {
  const auto room = static_cast<std::size_t>(kScreenColumns - column_ + 1);
  const std::string_view run = text.substr(0, room);
  const Colour colour = colour_;
  const auto length = static_cast<std::size_t>(
      std::find_if(run.begin(), run.end(),
                   [](char c) { return acted_on(static_cast<unsigned char>(c)); }) -
      run.begin());
  Cell* const first = row_to_change(row_).data() + (column_ - 1);
  for (std::size_t i = 0; i < length; ++i) {
    first[i].code = static_cast<unsigned char>(run[i]);
    first[i].colour = colour;
  }
  if (length == 0) {
    return 0;
  }
  if (listener_) {
    listener_->text_written(run.substr(0, length), colour);
  }
  column_ += static_cast<int>(length);
  if (column_ > kScreenColumns) {
    next_row();
  }
  return length;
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
    listener_->row_scrolling_off(row_cells(1));
  }
  blank(row_to_change(1));  // the old top row comes back as the new bottom row
  top_ = (top_ + 1) % kScreenRows;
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
  blank(row);
  return row;
}

void Screen::blank(ScreenRow& row) const {
  row.fill(Cell{kBlank, colour_});
}

}  // namespace fm
