#include "bulletin.h"

#include <optional>

#include "banner.h"
#include "config.h"
#include "leaderboard_file.h"
#include "lock.h"
#include "renderer.h"
#include "run_context.h"

namespace fm {
namespace {

Result<AllEntries> read_all_entries(const std::string& path) {
  LeaderboardFile file = TRY(LeaderboardFile::open_read(path));
  AllEntries entries = TRY(file.load_all());
  TRY(file.close());
  return entries;
}

// A shared lock keeps a recorder from rewriting a class while we read. Without a
// lock file (a home directory we may not write) the leaderboard is read unlocked.
Step<AllEntries> load_leaderboard(const std::string& home) {
  Result<LockFile> lock = LockFile::open(home);
  if (lock) {
    TRY(lock->lock_shared());
  }
  const std::string path = leaderboard_path(home);
  TRY(require_present(path, leaderboard_missing_stop(home)));
  AllEntries entries = TRY(read_all_entries(path));
  if (lock) {
    lock->unlock();
  }
  return entries;
}

}  // namespace

Step<std::string> make_bulletin(Console& console, const BulletinEnvironment& environment) {
  const std::optional<RunContext> context =
      resolve_bulletin_context(environment.wcnodeid, environment.homepath);
  show_bulletin_opening_banner(console);
  if (!context) {
    return node_not_set_stop();
  }
  const Options options =
      TRY(configured_options(context->home, bulletin_config_missing_stop(context->home)));
  const AllEntries entries = TRY(load_leaderboard(context->home));
  TRY(write_bulletin(entries, options, console));
  return options.display_file;
}

BulletinEnvironment bulletin_environment() {
  return BulletinEnvironment{environment_value("WCNODEID"), environment_value("HOMEPATH")};
}

Status run_bulletin_maker(Console& console, const BulletinEnvironment& environment) {
  Step<std::string> made = make_bulletin(console, environment);
  if (const Stop* stop = made.stop()) {
    show_stop(console, *stop);
  } else if (const SysError* error = made.error()) {
    return *error;
  }
  return ok_status();
}

}  // namespace fm
