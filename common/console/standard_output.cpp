// Standard output as the console writes to it, the same on every system; the
// writing itself is the platform's.

#include "console/standard_output.h"

#include "platform/terminal.h"

namespace fm {

void StandardOutput::write(std::string_view bytes) {
  if (failure_) {
    return;
  }
  if (Status written = write_standard_output(bytes); !written) {
    failure_ = written.error();
  }
}

Status StandardOutput::status() const {
  if (failure_) {
    return *failure_;
  }
  return ok_status();
}

}  // namespace fm
