// TopBoard, the bulletin maker: writes the leaderboard as a BBS display file and
// shows the same listing on the console.

#include <vector>

#include "bulletin.h"
#include "bulletin_usage.h"
#include "console/console_output.h"
#include "console/standard_output.h"
#include "platform/process_setup.h"
#include "platform/terminal.h"
#include "program_options.h"
#include "run/failure_report.h"

int main(int argc, char** argv) {
  if (const fm::Status prepared = fm::prepare_process(); !prepared) {
    return fm::report_failure("TopBoard", prepared.error());
  }
  if (const auto answer = fm::answer_option(argc, argv, fm::kBulletinDescription)) {
    const fm::Status written = fm::write_standard_output(answer->text);
    return written ? answer->exit_status : fm::report_failure("TopBoard", written.error());
  }
  fm::StandardOutput standard_output;
  fm::Console console(fm::make_standard_output(standard_output));
  const std::vector<fm::SysError> failures =
      fm::run_bulletin_maker(console, fm::bulletin_environment());
  // What the screen shows is written out before any error report.
  console.finish();
  // Each further form that failed has its own line; a failure of the run is the only one.
  for (const fm::SysError& failure : failures) {
    fm::report_failure("TopBoard", failure);
  }
  return failures.empty() ? fm::finish_run("TopBoard", fm::ok_status(), standard_output.status())
                          : 1;
}
