// Plain mode: the screen written as text lines, each row once it can no longer change.

#include <algorithm>
#include <utility>

#include "console_output.h"
#include "cp437.h"

namespace fm {

namespace {

bool is_blank(const ScreenRow& row) {
  return std::all_of(row.begin(), row.end(), shows_blank);
}

// Rows worth writing at the end: all above the cursor, and any lower one that shows text.
int last_row_to_write(const Screen& screen) {
  for (int row = kScreenRows; row >= screen.row(); --row) {
    if (!is_blank(screen.row_cells(row))) {
      return row;
    }
  }
  return screen.row() - 1;
}

class PlainOutput final : public ConsoleOutput {
 public:
  PlainOutput(bool raw_cp437, ByteSink sink) : raw_cp437_(raw_cp437), buffer_(std::move(sink)) {}

  // Only rows leaving the screen are final; everything else may still be overwritten.
  void character_written(unsigned char, Colour) override {}
  void line_ended() override {}
  void cursor_moved_up() override {}
  void bell() override {}
  // The rows a clear blanks were never final, so they are dropped unwritten.
  void screen_cleared(Colour) override {}
  void row_scrolling_off(const ScreenRow& row) override { write_row(row); }

  void flush() override { buffer_.flush(); }
  void finish(const Screen& screen) override {
    int last = last_row_to_write(screen);
    for (int row = 1; row <= last; ++row) {
      write_row(screen.row_cells(row));
    }
  }

 private:
  void write_row(const ScreenRow& row) {
    auto end = std::find_if_not(row.rbegin(), row.rend(), shows_blank).base();
    for (auto cell = row.begin(); cell != end; ++cell) {
      buffer_.append(display_bytes(cell->code, raw_cp437_));
    }
    buffer_.append('\n');
  }

  bool raw_cp437_;
  OutputBuffer buffer_;
};

}  // namespace

std::unique_ptr<ConsoleOutput> make_plain_output(bool raw_cp437, ByteSink sink) {
  return std::make_unique<PlainOutput>(raw_cp437, std::move(sink));
}

}  // namespace fm
