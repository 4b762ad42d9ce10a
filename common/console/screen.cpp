#include "console/screen.h"

#include <algorithm>
#include <stdexcept>

namespace fm {

namespace {

constexpr unsigned char kBell = 7;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kCursorUp = 30;
constexpr unsigned char kBlank = ' ';
constexpr unsigned char kDelete = 127;

// The codes that act are all below the blank, so most text is passed by one test.
bool acted_on(unsigned char code) {
  return code < kBlank && (code == kBell || code == kLineFeed || code == kCursorUp);
}

bool is_printable_ascii(unsigned char code) {
  return code >= kBlank && code < kDelete;
}

// The characters from the start of a run that are shown rather than acted on.
struct ShownPart {
  std::size_t length = 0;
  bool printable_ascii = true;
};

// Most runs are printable ASCII to their end, and one pass tells so.
ShownPart shown_part(std::string_view run) {
  const auto other = std::find_if(run.begin(), run.end(), [](char c) {
    return !is_printable_ascii(static_cast<unsigned char>(c));
  });
  const auto end = std::find_if(other, run.end(),
                                [](char c) { return acted_on(static_cast<unsigned char>(c)); });
  return ShownPart{static_cast<std::size_t>(end - run.begin()), other == end};
}

}  // namespace

Screen::Screen(ScreenListener* listener) : listener_(listener) {}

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

// A code that acts is put alone; a run of cursor-up codes is never searched for text.
void Screen::put_text(std::string_view text) {
  while (!text.empty()) {
    std::size_t shown = acted_on(static_cast<unsigned char>(text.front())) ? 0 : show_run(text);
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
  for (ScreenRow& row : cells_) {
    row.blank(colour_);
  }
  top_ = 0;
  row_ = 1;
  column_ = 1;
  if (listener_) {
    listener_->screen_cleared(colour_);
  }
}

Cell Screen::cell(int row, int column) const {
  if (column < 1 || column > kScreenColumns) {
    throw std::out_of_range("no such screen column");
  }
  return row_cells(row)[static_cast<std::size_t>(column - 1)];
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
  return std::string(row_cells(row).shown_codes());
}

void Screen::show(unsigned char code) {
  const char shown = static_cast<char>(code);
  row_to_change(row_).put(static_cast<std::size_t>(column_ - 1), std::string_view(&shown, 1),
                          colour_, is_printable_ascii(code));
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
  const int columns_left = kScreenColumns - column_ + 1;
  const auto room = static_cast<std::size_t>(columns_left);
  const std::string_view run = text.substr(0, room);
  const ShownPart shown = shown_part(run);
  const std::size_t length = shown.length;
  if (length == 0) {
    return 0;
  }
  const Colour colour = colour_;
  row_to_change(row_).put(static_cast<std::size_t>(column_ - 1), run.substr(0, length), colour,
                          shown.printable_ascii);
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
  row_to_change(1).blank(colour_);  // the old top row comes back as the new bottom row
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

}  // namespace fm
