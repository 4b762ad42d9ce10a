#pragma once

// FMWATCH's work: at each poll, the activity logs of the home directory looked at;
// for each log that changed, every call block the BBS appended since the last take
// and closed with the separator line of the next block, and once the log has
// settled its last block too, oldest first, given to what `WCNODEID=NNN FASTMOVE`
// does right after a call, then, when the leaderboard changed, to what `TopBoard`
// does, their consoles not shown; one line on standard output for each caller's
// block taken, or one for a long stretch of them. The logs are only ever read:
// never created, emptied or deleted.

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
#include "recorder.h"
#include "run/result.h"
#include "watch_options.h"

namespace fm {

// The directory watched, as HOMEPATH names it, and how the lines name it and where
// it came from: '/srv/bbs/' and 'HOMEPATH'.
struct WatchedHome {
  std::string home;
  std::string shown;
  std::string origin;
};

class Watcher {
 public:
  // Writes a line of the watch's own (a call taken) or reports a failure.
  struct Reporter {
    std::function<void(std::string_view line)> line;
    std::function<void(const SysError& failure)> failure;
  };
  // Sleeps up to the duration given; true, at once, when a stop has come.
  using StopWait = std::function<bool(std::chrono::nanoseconds)>;

  Watcher(WatchedHome home, const WatchOptions& options, Reporter reporter);

  // Looks at the home directory once and takes what is due. Between steps, and
  // while a step waits for the lock, it asks stop_wait, so that a stop ends the
  // watch after the step in hand and before one that has not written yet. True
  // when a log has more complete blocks than one poll takes: the next poll is due
  // at once.
  bool poll(const StopWait& stop_wait);
  // The line that tells the watch has ended.
  void tell_stop();

 private:
  // What a log still has to tell once a long take of it is done.
  struct Backlog {
    std::size_t calls = 0;
    bool leaderboard_changed = false;
  };

  std::optional<std::map<std::string, FileStamp>> look_at_logs();
  void start(const std::map<std::string, FileStamp>& logs);
  Result<std::optional<LogPositions>> known_positions() const;
  void tell_case_variants(const std::map<std::string, FileStamp>& logs);
  // The logs with blocks that may be due, in the order they were last written.
  std::vector<std::string> due_logs(const std::map<std::string, FileStamp>& logs,
                                    std::vector<std::string> changed) const;
  // Takes the log's complete blocks since its position; true when it has more than
  // this poll took.
  bool take_log(const std::string& name, const FileStamp& stamp, const StopWait& stop_wait);
  Result<LogTake> stretch_of(const std::string& name, const FileStamp& stamp) const;
  void tell_taken(const std::string& name, const TakenCalls& taken, bool more);
  std::string bulletin_outcome(const std::string& node);
  void retry_bulletin();
  // Records offset as taken in the log; a log that cannot be read keeps its old position.
  void set_position(const std::string& name, std::uint64_t offset);
  void save_positions();
  Status write_positions() const;
  void report_read_failure(const std::string& name, const SysError& failure);
  void report_once(const std::string& subject, const SysError& failure);
  void tell(const std::string& node, const std::string& text);
  void tell_parts(const std::string& node, const std::vector<std::string>& parts);
  std::string path_of(const std::string& name) const { return home_ + name; }

  std::string home_;
  std::string shown_home_;
  std::string home_origin_;
  bool make_bulletin_;
  Reporter reporter_;
  LogWatch watch_;
  FailureMemory failures_;
  LogPositions positions_;
  LogPositions saved_positions_;
  // Logs whose take failed, or that have more to take, tried again at the next poll.
  std::set<std::string> pending_;
  // Logs in the middle of a take longer than one poll.
  std::map<std::string, Backlog> backlogs_;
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
