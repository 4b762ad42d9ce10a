#pragma once

// What the console needs to know about the process's terminal. One file per platform.

#include <optional>
#include <string_view>

#include "run/result.h"

namespace fm {

bool standard_output_is_terminal();
// The locale's character set is code page 437, so raw bytes show correctly.
bool locale_is_cp437();
// Writes all bytes to standard output; the failure, reported as "standard output",
// when a write fails (a closed pipe, a full device, a file-size limit).
Status write_standard_output(std::string_view bytes);

// Standard output as the console writes to it. The first write that fails (a
// closed pipe, a full device, a file-size limit) ends the writing: later bytes are
// dropped, so that the work goes on to its end, and the failure waits for main.
class StandardOutput {
 public:
  // Writes all bytes, unless a write has failed before.
  void write(std::string_view bytes);
  // The failure that ended the writing, reported as "standard output".
  Status status() const;

 private:
  std::optional<SysError> failure_;
};

}  // namespace fm
