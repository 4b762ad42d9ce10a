#pragma once

// The two ways the screen reaches a device: terminal mode (ECMA-48 sequences with
// the program's own 80-column cursor) and plain mode (final rows as text lines).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console.h"

namespace fm {

// Takes the rendered bytes; the default writes them to standard output.
using ByteSink = std::function<void(std::string_view bytes)>;

struct TerminalSettings {
  bool colour = true;       // false when NO_COLOR is set non-empty
  bool raw_cp437 = false;   // true when the locale's character set is CP437
};

std::unique_ptr<ConsoleOutput> make_terminal_output(TerminalSettings settings, ByteSink sink);
std::unique_ptr<ConsoleOutput> make_plain_output(bool raw_cp437, ByteSink sink);

// Chooses the mode from standard output and the environment (TERM, NO_COLOR,
// FORCE_COLOR, the locale) and writes to standard output.
std::unique_ptr<ConsoleOutput> make_standard_output();

}  // namespace fm
