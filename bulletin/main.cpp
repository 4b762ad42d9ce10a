// TopBoard, the bulletin maker: writes the leaderboard as a BBS display file and
// shows the same listing on the console.

#include "bulletin.h"
#include "bulletin_usage.h"
#include "home_check.h"
#include "program_main.h"
#include "run/run_context.h"

int main(int argc, char** argv) {
  if (const auto ended = fm::start_program(fm::kBulletinDescription, argc, argv, fm::check_home)) {
    return *ended;
  }
  const fm::RunEnvironment environment = fm::run_environment();
  // Each further form that failed has its own line; a failure of the run is the only one.
  return fm::run_on_console(fm::kBulletinDescription, [&environment](fm::Console& console) {
    return fm::run_bulletin_maker(console, environment);
  });
}
