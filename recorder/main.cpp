// FASTMOVE, the transfer recorder: run by the BBS after each call on a node, or by
// hand with a node number to build the leaderboard from that node's whole log.

#include "console/console.h"
#include "console/console_output.h"
#include "console/standard_output.h"
#include "platform/process_setup.h"
#include "platform/terminal.h"
#include "program_options.h"
#include "recorder.h"
#include "recorder_usage.h"
#include "run/environment_variable.h"
#include "run/failure_report.h"
#include "run/run_context.h"

int main(int argc, char** argv) {
  if (const fm::Status prepared = fm::prepare_process(); !prepared) {
    return fm::report_failure("FASTMOVE", prepared.error());
  }
  if (const auto answer = fm::answer_option(argc, argv, fm::kRecorderDescription)) {
    const fm::Status written = fm::write_standard_output(answer->text);
    return written ? answer->exit_status : fm::report_failure("FASTMOVE", written.error());
  }
  fm::StandardOutput standard_output;
  fm::Console console(fm::make_standard_output(standard_output));
  const fm::RecorderInput input{fm::command_tail(argc, argv),
                                fm::environment_variable("WCNODEID").value_or(""),
                                fm::environment_variable("HOMEPATH").value_or("")};
  const fm::Status status = fm::run_recorder(console, input);
  // What the screen shows reaches standard output before any error report.
  console.finish();
  return fm::finish_run("FASTMOVE", status, standard_output.status());
}
