// TopBoard, the bulletin maker: writes the leaderboard as a BBS display file and
// shows the same listing on the console.

#include "bulletin.h"
#include "bulletin_usage.h"
#include "console_output.h"
#include "failure_report.h"
#include "program_options.h"
#include "terminal.h"

int main(int argc, char** argv) {
  if (const auto answer = fm::answer_option(argc, argv, fm::kBulletinDescription)) {
    fm::write_standard_output(answer->text);
    return answer->exit_status;
  }
  fm::Console console(fm::make_standard_output());
  const fm::Status status = fm::run_bulletin_maker(console, fm::bulletin_environment());
  // What the screen shows is written out before any error report.
  console.finish();
  return status ? 0 : fm::report_failure("TopBoard", status.error());
}
