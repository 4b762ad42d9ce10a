// TopBoard, the bulletin maker: writes the leaderboard as a BBS display file and
// shows the same listing on the console.

#include "bulletin.h"
#include "console_output.h"
#include "failure_report.h"
#include "process_setup.h"
#include "terminal.h"

int main() {
  if (const fm::Status prepared = fm::prepare_process(); !prepared) {
    return fm::report_failure("TopBoard", prepared.error());
  }
  fm::StandardOutput standard_output;
  fm::Console console(fm::make_standard_output(standard_output));
  const fm::Status status = fm::run_bulletin_maker(console, fm::bulletin_environment());
  // What the screen shows is written out before any error report.
  console.finish();
  return fm::finish_run("TopBoard", status, standard_output.status());
}
