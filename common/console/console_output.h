#pragma once

// The two ways the screen reaches a device: terminal mode (ECMA-48 sequences with
// the program's own 80-column cursor) and plain mode (final rows as text lines).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"

namespace fm {

// Takes the rendered bytes; the default writes them to standard output.
using ByteSink = std::function<void(std::string_view bytes)>;

// What decides the console's mode: standard output and three environment variables
// (an unset variable reads as empty).
struct OutputEnvironment {
  bool is_terminal = false;
  std::string_view term = {};
  std::string_view force_color = {};
};

// A terminal that is not "dumb", or FORCE_COLOR set to anything but "" and "0".
bool uses_terminal_mode(const OutputEnvironment& environment);

class StandardOutput;

// Chooses the mode from standard output and the environment (TERM, NO_COLOR,
// FORCE_COLOR, the locale) and writes to standard output through device.
std::unique_ptr<ConsoleOutput> make_standard_output(StandardOutput& device);

// Collects rendered bytes so the device gets a few large writes, not one per
// character; hands them on when flushed or when it grows large.
class OutputBuffer {
 public:
  // Large, because the recorder ends its hold of the leaderboard before each write
  // to the device: a whole-log walk writes megabytes, and each write costs a hold.
  // Also the size at which deferred bytes are due.
  static constexpr std::size_t kFlushSize = std::size_t{256} * 1024;

  explicit OutputBuffer(ByteSink sink);
  void append(std::string_view bytes);
  void append(char byte);
  void flush();
  // Bytes handed on only at flush while deferred (see ConsoleOutput).
  void defer_writes(bool deferred) { deferred_ = deferred; }
  bool full() const { return bytes_.size() >= kFlushSize; }

 private:
  void flush_when_full();

  ByteSink sink_;
  bool deferred_ = false;
  std::string bytes_;
};

}  // namespace fm
