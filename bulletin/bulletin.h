#pragma once

// TopBoard, the bulletin maker, from start to exit: opening banner, stops, options, the load
// of the whole leaderboard and the rendering of the bulletin.

#include <string>
#include <vector>

#include "console/console.h"
#include "renderer.h"
#include "run/result.h"

namespace fm {

// The two environment variables the bulletin maker reads, as the process has them.
struct BulletinEnvironment {
  std::string wcnodeid;
  std::string homepath;
};

BulletinEnvironment bulletin_environment();

// The bulletin made, with its further forms: the display file written and the
// forms that failed, or a stop as a value, not shown. The leaderboard is read
// without a lock, and so never waits for the recorders.
Outcome<BulletinWritten> make_bulletins(Console& console, const BulletinEnvironment& environment);

// A stop is a normal end. What comes back is for the caller to report: the
// platform failure that ended the run, or each further form that could not be
// written. Everything shown so far stays on the console.
std::vector<SysError> run_bulletin_maker(Console& console, const BulletinEnvironment& environment);

}  // namespace fm
