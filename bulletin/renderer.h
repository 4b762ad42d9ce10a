#pragma once

// The bulletin renderer: the display file and its console listing, built from the
// whole leaderboard and the bulletin maker's options.

#include <string>

#include "config.h"
#include "console.h"
#include "leaderboard_file.h"
#include "result.h"

namespace fm {

// How many slots of each class are examined: those from 1 up to the slot limit,
// and never more than the ten a class has (a limit of 2.5 examines slots 1 and 2).
int examined_slots(float slot_limit);

// Shows the listing on the console and returns the display file's bytes.
std::string render_listing(const AllEntries& entries, const Options& options, Console& console);

// Makes sure the display file can be written under its name as given before
// anything of the listing is shown, then replaces it whole with the listing, so
// that the BBS showing it meanwhile shows the old bulletin or the new one.
// Returns the path of the display file written.
Result<std::string> write_bulletin(const AllEntries& entries, const Options& options,
                                   Console& console);

}  // namespace fm
