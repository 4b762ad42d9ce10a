#include "bulletin.h"

#include <optional>

#include "bbs/banner.h"
#include "bbs/config.h"
#include "bbs/file_name.h"
#include "bbs/leaderboard_file.h"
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

// No lock: the recorders replace the file whole, so the file opened is one whole
// file, the old one or the new. A reader that took a lock could delay the nodes,
// and one that the lock file's rights shut out could not read at all.
Outcome<AllEntries> load_leaderboard(const std::string& home) {
  const std::string path = TRY(resolve_path(leaderboard_path(home)));
  TRY(require_present_deleting_empty(path, leaderboard_missing_stop(home)));
  return TRY(read_all_entries(path));
}

}  // namespace

Outcome<BulletinWritten> make_bulletins(Console& console, const RunEnvironment& environment) {
  const std::optional<RunContext> context = resolve_bulletin_context(environment);
  show_bulletin_opening_banner(console);
  if (!context) {
    return node_not_set_stop();
  }
  const Options options =
      TRY(read_config_deleting_empty(context->home, bulletin_config_missing_stop(context->home)));
  const WritePermit permit =
      TRY(WritePermit::judge(TRY(resolve_path(config_path(context->home))), context->home));
  const AllEntries entries = TRY(load_leaderboard(context->home));
  return TRY(write_bulletin(entries, options, permit, console));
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
