// Plain mode: the screen written as text lines, each row once it can no longer change.

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "console/cp437.h"
#include "console/plain_output.h"

namespace fm {

namespace {

bool is_blank(const ScreenRow& row) {
  return row.shown_codes().empty();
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

// A glyph takes at most three bytes of UTF-8; then the line end.
constexpr std::size_t kMaxRowBytes = 3 * kScreenColumns + 1;

// Writes the bytes that show code at out; printable ASCII is itself in every mode.
std::size_t copy_display_bytes(unsigned char code, bool raw_cp437, char* out) {
  if (code >= ' ' && code < 127) {
    *out = static_cast<char>(code);
    return 1;
  }
  const std::string_view glyph = display_bytes(code, raw_cp437);
  std::copy(glyph.begin(), glyph.end(), out);
  return glyph.size();
}

class PlainOutput final : public ConsoleOutput {
 public:
  PlainOutput(bool raw_cp437, ByteSink sink) : raw_cp437_(raw_cp437), buffer_(std::move(sink)) {}

  // Only rows leaving the screen are final; everything else may still be overwritten.
  void character_written(unsigned char, Colour) override {}
  void text_written(std::string_view, Colour) override {}
  void line_ended() override {}
  void cursor_moved_up() override {}
  void bell() override {}
  // The rows a clear blanks were never final, so they are dropped unwritten.
  void screen_cleared(Colour) override {}
  void row_scrolling_off(const ScreenRow& row) override { write_row(row); }

  void flush() override { buffer_.flush(); }
  void defer_device_writes(bool deferred) override { buffer_.defer_writes(deferred); }
  bool device_write_due() const override { return buffer_.full(); }
  void finish(const Screen& screen) override {
    int last = last_row_to_write(screen);
    for (int row = 1; row <= last; ++row) {
      write_row(screen.row_cells(row));
    }
  }

 private:
  void write_row(const ScreenRow& row) {
    const std::string_view codes = row.shown_codes();
    if (row.only_printable_ascii()) {
      buffer_.append(codes);
      buffer_.append('\n');
      return;
    }
    // One row's bytes handed to the buffer at once; only the bytes written are read.
    std::array<char, kMaxRowBytes> bytes;
    char* out = bytes.data();
    for (char code : codes) {
      out += copy_display_bytes(static_cast<unsigned char>(code), raw_cp437_, out);
    }
    *out++ = '\n';
    buffer_.append(std::string_view(bytes.data(), static_cast<std::size_t>(out - bytes.data())));
  }

  bool raw_cp437_;
  OutputBuffer buffer_;
};

}  // namespace

std::unique_ptr<ConsoleOutput> make_plain_output(bool raw_cp437, ByteSink sink) {
  return std::make_unique<PlainOutput>(raw_cp437, std::move(sink));
}

}  // namespace fm
