#pragma once

// What the console needs to know about the process's terminal. One file per platform.

#include <string_view>

namespace fm {

bool standard_output_is_terminal();
// The locale's character set is code page 437, so raw bytes show correctly.
bool locale_is_cp437();
// Writes all bytes to standard output; errors are ignored (a closed pipe ends the run).
void write_standard_output(std::string_view bytes);

}  // namespace fm
