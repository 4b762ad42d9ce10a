// TopBoard, the bulletin maker: writes the leaderboard as a BBS display file and
// shows the same listing on the console.

#include "console_output.h"
#include "failure_report.h"
#include "bulletin.h"

int main() {
  fm::Console console(fm::make_standard_output());
  const fm::Status status = fm::run_bulletin_maker(console, fm::bulletin_environment());
  // What the screen shows is written out before any error report.
  console.finish();
  return status ? 0 : fm::report_failure("TopBoard", status.error());
}
