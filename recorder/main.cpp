// FASTMOVE, the transfer recorder: run by the BBS after each call on a node, or by
// hand with a node number to build the leaderboard from that node's whole log.

#include <cstdio>

#include "console.h"
#include "console_output.h"
#include "recorder_driver.h"
#include "run_context.h"

int main(int argc, char** argv) {
  fm::Console console(fm::make_standard_output());
  const fm::RecorderInput input{fm::command_tail(argc, argv), fm::environment_value("WCNODEID"),
                                fm::environment_value("HOMEPATH")};
  const fm::Status status = fm::run_recorder(console, input);
  // What the screen shows reaches standard output before any error report.
  console.finish();
  if (!status) {
    std::fprintf(stderr, "FASTMOVE: %s: %s\n", status.error().file.c_str(),
                 status.error().reason.c_str());
    return 1;
  }
  return 0;
}
