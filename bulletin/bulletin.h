#pragma once

// TopBoard, the bulletin maker, from start to exit: opening banner, stops, options, the load
// of the whole leaderboard and the rendering of the bulletin.

#include <string>
#include <vector>

#include "bulletin_writer.h"
#include "console/console.h"
#include "run/failure_report.h"
#include "run/result.h"
#include "run/run_context.h"

namespace fm {

// The bulletin made, with its further forms: the display file written and the
// forms that failed, or a stop as a value, not shown. The leaderboard is read
// without a lock, and so never waits for the recorders.
Outcome<BulletinWritten> make_bulletins(Console& console, const RunEnvironment& environment);

// A stop is a normal end. What comes back is for the caller to report: the
// platform failure that ended the run, or each further form that could not be
// written. Everything shown so far stays on the console.
RunFailures run_bulletin_maker(Console& console, const RunEnvironment& environment);

}  // namespace fm
