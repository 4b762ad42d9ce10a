#pragma once

// What each program settles before anything else. A program started with a
// standard descriptor closed would otherwise open its first files on 0, 1 or 2,
// and the console would write its screen into the leaderboard or the lock file;
// so a closed standard descriptor is opened on the null device. A closed pipe or a
// file-size limit makes a write fail instead of ending the process by a signal,
// so that the work is finished and the failure reported. One file per platform.

#include "run/result.h"

namespace fm {

Status prepare_process();

}  // namespace fm
