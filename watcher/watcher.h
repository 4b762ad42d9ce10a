#pragma once

// FMWATCH's work: at each poll, the activity logs of the home directory looked at;
// for each log whose change has settled, every call block the BBS appended since
// the last take, oldest first, given to what `WCNODEID=NNN FASTMOVE` does right
// after a call, then, when the leaderboard changed, to what `TopBoard` does, their
// consoles not shown; one line on standard output for each caller's block taken.
// The logs are only ever read: never created, emptied or deleted.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "failure_memory.h"
#include "log_positions.h"
#include "log_watch.h"
#include "platform/lock.h"
#include "run/result.h"
#include "watch_options.h"

namespace fm {

class Watcher {
 public:
  // Writes a line of the watch's own (a call taken) or reports a failure.
  struct Reporter {
    std::function<void(std::string_view line)> line;
    std::function<void(const SysError& failure)> failure;
  };
  // Sleeps up to the duration given; true, at once, when a stop has come.
  using StopWait = std::function<bool(std::chrono::nanoseconds)>;

  Watcher(std::string home, const WatchOptions& options, Reporter reporter);

  // Looks at the home directory once and takes what has settled. Between steps,
  // and while a step waits for the lock, it asks stop_wait, so that a stop ends
  // the watch after the step in hand and before one that has not written yet.
  void poll(const StopWait& stop_wait);

 private:
  std::optional<std::map<std::string, FileStamp>> look_at_logs();
  void start(const std::map<std::string, FileStamp>& logs);
  void tell_case_variants(const std::map<std::string, FileStamp>& logs);
  void take_log(const std::string& name, std::uint64_t size, const StopWait& stop_wait);
  // Takes the block ending at end; false when it failed, reported, or was ended
  // by a stop while it waited for the lock, before it wrote.
  bool take_block(const std::string& name, std::uint64_t end, const LockWait& lock_wait);
  std::string bulletin_outcome(const std::string& node);
  void retry_bulletin();
  // Records offset as taken in the log; a log that cannot be read keeps its old position.
  void set_position(const std::string& name, std::uint64_t offset);
  void save_positions();
  void report_once(const std::string& subject, const SysError& failure);
  std::string path_of(const std::string& name) const { return home_ + name; }

  std::string home_;
  bool make_bulletin_;
  Reporter reporter_;
  LogWatch watch_;
  FailureMemory failures_;
  LogPositions positions_;
  LogPositions saved_positions_;
  // Logs whose take failed, tried again at every poll until it succeeds.
  std::set<std::string> pending_;
  // Entries that could not be looked at this poll: they keep their positions.
  std::set<std::string> unlooked_;
  // The node whose bulletin failed, tried again at every poll until it succeeds.
  std::optional<std::string> bulletin_pending_;
  bool started_ = false;
};

// Whether the watch can start: HOMEPATH names a directory the way the programs
// take it (with its final separator) and that directory can be listed.
Status home_can_be_watched(const std::string& home);

}  // namespace fm
