#pragma once

// FMWATCH's --check: the home directory as the two programs' look sees it, with
// the logs the watch would take in place of one node's: each with its position in
// FMWATCH.POS and what the next start does with it, the names in another case, and
// the entries that no node's log is. It changes nothing.

#include "check_report.h"
#include "run/run_context.h"

namespace fm {

CheckReport check_watch(const RunEnvironment& environment);

}  // namespace fm
