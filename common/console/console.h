#pragma once

// The console operations both programs write with, on top of the screen model:
// colours, clear screen, text with line fitting, advance to a column.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "console/screen.h"

namespace fm {

// Where the screen's changes go: a terminal, a pipe or file, or nowhere (tests).
class ConsoleOutput : public ScreenListener {
 public:
  // Hands buffered bytes to the device; called at the end of each piece of work.
  virtual void flush() = 0;
  // Writes what only the end of the run makes final (plain mode's last rows).
  virtual void finish(const Screen& screen) = 0;

  // While deferred, buffered bytes reach the device only at flush, however many
  // there are: a write to the device may wait for whoever reads it, and the
  // program decides when it can afford that. An output with no device defers
  // nothing and is never due.
  virtual void defer_device_writes(bool /*deferred*/) {}
  // Whether the bytes buffered have grown to where they would have been written.
  virtual bool device_write_due() const { return false; }
};

class Console {
 public:
  // With no output the console only keeps its screen model.
  explicit Console(std::unique_ptr<ConsoleOutput> output = nullptr);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console();

  // Foreground 0-15 on background 0-7; higher bits are ignored.
  void set_colour(std::uint8_t foreground, std::uint8_t background);
  void set_foreground(std::uint8_t foreground);
  void clear_screen();
  // Writes text with line fitting: a piece that does not fit in the rest of the
  // row, while the cursor is not in column 1, starts on a new row.
  void write(std::string_view text);
  void write_line(std::string_view text);
  void end_line();
  // Writes the characters one by one with no line fitting (picture output).
  void write_unfitted(std::string_view text);
  // Blanks up to column n; beyond it already, an end of line and n - 1 blanks.
  // A column past 80 counts on from column 1 again; one below 1 is column 1.
  void advance_to(int column);
  int column() const { return screen_.column(); }

  void flush();
  // Device writes only at flush, and whether one is due (see ConsoleOutput).
  void defer_device_writes(bool deferred);
  bool device_write_due() const;
  // Writes what remains on the screen and flushes; call once before exit. Later
  // calls do nothing; the destructor finishes a console left unfinished.
  void finish();

  const Screen& screen() const { return screen_; }

 private:
  void fit(std::size_t length);

  std::unique_ptr<ConsoleOutput> output_;
  Screen screen_;
  bool finished_ = false;
};

}  // namespace fm
