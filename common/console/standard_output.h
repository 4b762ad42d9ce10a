#pragma once

#include <optional>
#include <string_view>

#include "run/result.h"

namespace fm {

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
