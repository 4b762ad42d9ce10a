// FASTMOVE, the transfer recorder: run by the BBS after each call on a node, or by
// hand with a node number to build the leaderboard from that node's whole log.

#include "home_check.h"
#include "program_main.h"
#include "recorder.h"
#include "recorder_usage.h"
#include "run/run_context.h"

int main(int argc, char** argv) {
  if (const auto ended = fm::start_program(fm::kRecorderDescription, argc, argv, fm::check_home)) {
    return *ended;
  }
  const fm::RecorderInput input{fm::command_tail(argc, argv), fm::run_environment()};
  return fm::run_on_console(fm::kRecorderDescription, [&input](fm::Console& console) {
    return fm::run_recorder(console, input);
  });
}
