#include "console/console.h"

#include <utility>

namespace fm {

namespace {

constexpr std::uint8_t kForegroundMask = 0x0F;
constexpr std::uint8_t kBackgroundMask = 0x07;

// Column n of an 80-column row; a column past the row counts on from column 1 again.
int column_on_row(int column) {
  if (column < 1) {
    return 1;
  }
  return (column - 1) % kScreenColumns + 1;
}

}  // namespace

Console::Console(std::unique_ptr<ConsoleOutput> output)
    : output_(std::move(output)), screen_(output_.get()) {}

Console::~Console() {
  finish();
}

void Console::set_colour(std::uint8_t foreground, std::uint8_t background) {
  screen_.set_colour(Colour{static_cast<std::uint8_t>(foreground & kForegroundMask),
                            static_cast<std::uint8_t>(background & kBackgroundMask)});
}

void Console::set_foreground(std::uint8_t foreground) {
  set_colour(foreground, screen_.colour().background);
}

void Console::clear_screen() {
  screen_.clear();
}

void Console::write(std::string_view text) {
  fit(text.size());
  write_unfitted(text);
}

void Console::write_line(std::string_view text) {
  write(text);
  end_line();
}

void Console::end_line() {
  screen_.end_line();
}

void Console::write_unfitted(std::string_view text) {
  screen_.put_text(text);
}

void Console::advance_to(int column) {
  int target = column_on_row(column);
  if (screen_.column() > target) {
    end_line();
  }
  while (screen_.column() < target) {
    screen_.put(' ');
  }
}

void Console::flush() {
  if (output_) {
    output_->flush();
  }
}

void Console::defer_device_writes(bool deferred) {
  if (output_) {
    output_->defer_device_writes(deferred);
  }
}

bool Console::device_write_due() const {
  return output_ && output_->device_write_due();
}

void Console::finish() {
  if (finished_) {
    return;
  }
  finished_ = true;
  if (output_) {
    output_->finish(screen_);
    output_->flush();
  }
}

// A piece that does not fit in the rest of the row starts on the next one.
void Console::fit(std::size_t length) {
  const int columns_left = kScreenColumns - screen_.column() + 1;
  if (screen_.column() != 1 && length > static_cast<std::size_t>(columns_left)) {
    end_line();
  }
}

}  // namespace fm
