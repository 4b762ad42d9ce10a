// Terminal mode: the screen's changes as a stream of ECMA-48 sequences.

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "console/cp437.h"
#include "console/terminal_output.h"

namespace fm {

namespace {

constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
constexpr std::string_view kCursorUp = "\x1b[A";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kResetAttributes = "\x1b[0m";
constexpr char kBell = '\a';

// The PC palette orders red and blue the other way round from ANSI.
constexpr std::array<int, 8> kAnsiHue = {0, 4, 2, 6, 1, 5, 3, 7};

int ansi_foreground(std::uint8_t foreground) {
  int hue = kAnsiHue[foreground & 7];
  return foreground < 8 ? 30 + hue : 90 + hue;
}

int ansi_background(std::uint8_t background) {
  return 40 + kAnsiHue[background & 7];
}

std::string select_graphic_rendition(Colour colour) {
  return "\x1b[" + std::to_string(ansi_foreground(colour.foreground)) + ";" +
         std::to_string(ansi_background(colour.background)) + "m";
}

class TerminalOutput final : public ConsoleOutput {
 public:
  TerminalOutput(TerminalSettings settings, ByteSink sink)
      : settings_(settings), buffer_(std::move(sink)) {}

  void character_written(unsigned char code, Colour colour) override {
    send_colour(colour);
    buffer_.append(display_bytes(code, settings_.raw_cp437));
  }
  void text_written(std::string_view codes, Colour colour) override {
    send_colour(colour);
    for (char code : codes) {
      buffer_.append(display_bytes(static_cast<unsigned char>(code), settings_.raw_cp437));
    }
  }
  void line_ended() override { buffer_.append(kLineEnd); }
  void cursor_moved_up() override { buffer_.append(kCursorUp); }
  void bell() override { buffer_.append(kBell); }
  void screen_cleared(Colour colour) override {
    send_colour(colour);
    buffer_.append(kClearScreen);
  }
  // The terminal scrolls by itself on the line end that follows.
  void row_scrolling_off(const ScreenRow&) override {}
  void colour_set(Colour) override { colour_chosen_ = true; }

  void flush() override { buffer_.flush(); }
  void defer_device_writes(bool deferred) override { buffer_.defer_writes(deferred); }
  bool device_write_due() const override { return buffer_.full(); }
  // Leaves the shell in its own colours rather than the last one the program used.
  void finish(const Screen&) override {
    if (sent_) {
      buffer_.append(kResetAttributes);
      sent_.reset();
    }
  }

 private:
  // Until the program chooses a colour the terminal's default stands for 7 on 0.
  void send_colour(Colour colour) {
    if (!settings_.colour || !colour_chosen_ || sent_ == colour) {
      return;
    }
    buffer_.append(select_graphic_rendition(colour));
    sent_ = colour;
  }

  TerminalSettings settings_;
  OutputBuffer buffer_;
  bool colour_chosen_ = false;
  std::optional<Colour> sent_;
};

}  // namespace

std::unique_ptr<ConsoleOutput> make_terminal_output(TerminalSettings settings, ByteSink sink) {
  return std::make_unique<TerminalOutput>(settings, std::move(sink));
}

}  // namespace fm
