/*
 * Makes one bulletin run: the context is resolved, the options and then the leaderboard are
 * loaded, and both go to write_bulletin. Each loader has three outcomes: an error, an empty
 * optional once a stop has been shown on the console, or the loaded value. The run passes an error
 * on to its caller, but ends with an ok status after a stop.
 */
#include "topboard.h"

#include <optional>

#include "config.h"
#include "leaderboard_file.h"
#include "lock.h"
#include "renderer.h"
#include "run_context.h"

namespace fm {
namespace {

// Leaderboard entries, or nothing when a stop has ended the run.
using LoadOutcome = Result<std::optional<AllEntries>>;

LoadOutcome stopped(Console& console, const Stop& stop) {
  show_stop(console, stop);
  return std::optional<AllEntries>();
}

Result<AllEntries> read_all_entries(const std::string& path) {
  Result<LeaderboardFile> file = LeaderboardFile::open_read(path);
  if (!file) {
    return file.error();
  }
  Result<AllEntries> entries = file->load_all();
  if (!entries) {
    return entries.error();
  }
  // Entries already loaded are given up if the close fails, so the caller gets either a full,
  // cleanly closed read or an error.
  if (Status closed = file->close(); !closed) {
    return closed.error();
  }
  return entries;
}

// A shared lock keeps a recorder from rewriting a class while we read. Without a
// lock file (a home directory we may not write) the leaderboard is read unlocked.
LoadOutcome load_leaderboard(Console& console, const std::string& home) {
  Result<LockFile> lock = LockFile::open(home);
  if (lock) {
    if (Status locked = lock->lock_shared(); !locked) {
      return locked.error();
    }
  }
  const std::string path = leaderboard_path(home);
  Result<bool> found = probe(path);
  if (!found) {
    return found.error();
  }
  if (!*found) {
    return stopped(console, leaderboard_missing_stop(home));
  }
  Result<AllEntries> entries = read_all_entries(path);
  if (!entries) {
    return entries.error();
  }
  // The entries are in memory now, so recorders need not wait while the bulletin is written.
  if (lock) {
    lock->unlock();
  }
  return std::optional<AllEntries>(std::move(entries).value());
}

// The options, or nothing when the configuration stop has ended the run.
Result<std::optional<Options>> load_options(Console& console, const std::string& home) {
  const std::string path = config_path(home);
  Result<bool> found = probe(path);
  if (!found) {
    return found.error();
  }
  if (!*found) {
    show_stop(console, bulletin_config_missing_stop(home));
    return std::optional<Options>();
  }
  Result<Options> options = read_config(path);
  if (!options) {
    return options.error();
  }
  return std::optional<Options>(std::move(options).value());
}

}  // namespace

BulletinEnvironment bulletin_environment() {
  return BulletinEnvironment{environment_value("WCNODEID"), environment_value("HOMEPATH")};
}

Status run_bulletin_maker(Console& console, const BulletinEnvironment& environment) {
  const std::optional<RunContext> context =
      resolve_bulletin_context(environment.wcnodeid, environment.homepath);
  show_bulletin_opening_banner(console);
  // Checked only after the banner, so that the banner also stands above this stop.
  if (!context) {
    show_stop(console, node_not_set_stop());
    return ok_status();
  }
  Result<std::optional<Options>> options = load_options(console, context->home);
  // An error and a shown stop both end the run here; only the error becomes a failing status.
  if (!options || !options->has_value()) {
    return options ? ok_status() : Status(options.error());
  }
  LoadOutcome entries = load_leaderboard(console, context->home);
  if (!entries || !entries->has_value()) {
    return entries ? ok_status() : Status(entries.error());
  }
  // The first star opens the Result, the second the optional; both were checked above.
  return write_bulletin(**entries, **options, console);
}

}  // namespace fm
