#include "run/failure_report.h"

#include <cstdio>
#include <string>

namespace fm {

int report_failure(std::string_view program, const SysError& error) {
  std::string line(program);
  line.append(": ").append(error.file).append(": ").append(error.reason).append("\n");
  // One write, so that the line is not interleaved with another process's output.
  static_cast<void>(std::fwrite(line.data(), 1, line.size(), stderr));
  static_cast<void>(std::fflush(stderr));
  return 1;
}

int finish_run(std::string_view program, const RunFailures& work, const Status& console_output) {
  if (!work.empty()) {
    for (const SysError& failure : work) {
      report_failure(program, failure);
    }
    return 1;
  }
  if (!console_output) {
    return report_failure(program, console_output.error());
  }
  return 0;
}

}  // namespace fm
