#pragma once

// Terminal mode: the screen's changes as a stream of ECMA-48 sequences, with the
// program's own 80-column cursor.

#include <memory>

#include "console/console_output.h"

namespace fm {

struct TerminalSettings {
  bool colour = true;      // false when NO_COLOR is set non-empty
  bool raw_cp437 = false;  // true when the locale's character set is CP437
};

std::unique_ptr<ConsoleOutput> make_terminal_output(TerminalSettings settings, ByteSink sink);

}  // namespace fm
