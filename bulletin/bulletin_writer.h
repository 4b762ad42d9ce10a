#pragma once

// The bulletin renderer: the display file and its console listing, built from the
// whole leaderboard and the bulletin maker's options, and the further forms of the
// bulletin that the options ask for.

#include <string>
#include <vector>

#include "bbs/config.h"
#include "bbs/leaderboard_file.h"
#include "bbs/write_permit.h"
#include "console/console.h"
#include "display_codes.h"
#include "listing.h"
#include "run/result.h"

namespace fm {

// Shows the listing on the console and returns the display file, its codes placed.
DisplayText render_display(const Listing& listing, Console& console);
// The same, the display file's bytes only.
std::string render_listing(const Listing& listing, Console& console);
std::string render_listing(const AllEntries& entries, const Options& options, Console& console);

// The display file written (unless the permit refused it), and the files that
// could not be: the display file refused, the further forms that failed.
struct BulletinWritten {
  std::string display_path;
  bool display_written = true;
  std::vector<SysError> failures;
};

// Makes sure the display file can be written under its name as given before
// anything of the listing is shown, then replaces it whole with the listing, so
// that the BBS showing it meanwhile shows the old bulletin or the new one. Only
// then come the further forms: each one that fails is told and the others are
// still written. A file that the configuration names and the permit refuses is
// told the same way, and the others are written.
Result<BulletinWritten> write_bulletin(const AllEntries& entries, const Options& options,
                                       const WritePermit& permit, Console& console);

}  // namespace fm
