#pragma once

// TopBoard, the bulletin maker, from start to exit: opening banner, stops, options, the load
// of the whole leaderboard and the rendering of the bulletin.

#include <string>

#include "console.h"
#include "result.h"

namespace fm {

// The two environment variables the bulletin maker reads, as the process has them.
struct BulletinEnvironment {
  std::string wcnodeid;
  std::string homepath;
};

BulletinEnvironment bulletin_environment();

// The bulletin made, for a caller that shows the outcome its own way: the path of
// the display file written, or a stop as a value, not shown.
Step<std::string> make_bulletin(Console& console, const BulletinEnvironment& environment);

// A stop is a normal end; only a platform failure comes back as an error, for the
// caller to report. Everything shown so far stays on the console.
Status run_bulletin_maker(Console& console, const BulletinEnvironment& environment);

}  // namespace fm
