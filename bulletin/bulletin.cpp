#include "bulletin.h"

#include <optional>

#include "bbs/banner.h"
#include "bbs/config.h"
#include "bbs/file_name.h"
#include "bbs/leaderboard_file.h"
#include "platform/lock.h"
#include "run/environment_variable.h"
#include "run/run_context.h"

namespace fm {
namespace {

Result<AllEntries> read_all_entries(const std::string& path) {
  LeaderboardFile file = TRY(LeaderboardFile::open_read(path));
  AllEntries entries = TRY(file.load_all());
  TRY(file.close());
  return entries;
}

// A shared lock keeps a recorder from replacing the file while we read. Only a
// missing lock file that may not be created (a home directory we may not write)
// leaves the leaderboard unlocked: then no recorder can be writing it either.
Outcome<AllEntries> load_leaderboard(const std::string& home, const LockWait& lock_wait) {
  LockFile lock = TRY(LockFile::open(home));
  lock.set_wait(lock_wait);
  TRY(lock.lock_shared());
  const std::string path = TRY(resolve_path(leaderboard_path(home)));
  TRY(require_present_deleting_empty(path, leaderboard_missing_stop(home)));
  AllEntries entries = TRY(read_all_entries(path));
  lock.unlock();
  return entries;
}

}  // namespace

Outcome<BulletinWritten> make_bulletins(Console& console, const RunEnvironment& environment,
                                        const LockWait& lock_wait) {
  const std::optional<RunContext> context = resolve_bulletin_context(environment);
  show_bulletin_opening_banner(console);
  if (!context) {
    return node_not_set_stop();
  }
  const Options options =
      TRY(read_config_deleting_empty(context->home, bulletin_config_missing_stop(context->home)));
  const WritePermit permit =
      TRY(WritePermit::judge(TRY(resolve_path(config_path(context->home))), context->home));
  const WatchedLockWait watched(lock_wait);
  Outcome<AllEntries> entries = load_leaderboard(context->home, watched.wait());
  if (entries.failed() && watched.stopped()) {
    return lock_wait_stopped();
  }
  return TRY(write_bulletin(TRY(std::move(entries)), options, permit, console));
}

RunFailures run_bulletin_maker(Console& console, const RunEnvironment& environment) {
  Outcome<BulletinWritten> made = make_bulletins(console, environment);
  if (made.stopped()) {
    show_stop(console, made.stop());
  } else if (made.failed()) {
    return {made.error()};
  } else {
    return std::move(made->failures);
  }
  return {};
}

}  // namespace fm
