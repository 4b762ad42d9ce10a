#pragma once

// What the console needs to know about the process's terminal. One file per platform.

#include <string_view>

#include "run/result.h"

namespace fm {

bool standard_output_is_terminal();
// The locale's character set is code page 437, so raw bytes show correctly.
bool locale_is_cp437();
// Writes all bytes to standard output; the failure, reported as "standard output",
// when a write fails (a closed pipe, a full device, a file-size limit).
Status write_standard_output(std::string_view bytes);

}  // namespace fm
