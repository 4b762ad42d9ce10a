#pragma once

// FMWATCH's work: at each poll, the activity logs of the home directory looked at;
// for each log whose change has settled, what `WCNODEID=NNN FASTMOVE` does to the
// files, then, when the leaderboard changed, what `TopBoard` does, their consoles
// not shown; one line on standard output for each call taken.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "log_watch.h"
#include "result.h"
#include "watch_options.h"

namespace fm {

class Watcher {
 public:
  // Writes a line of the watch's own (a call taken) or reports a failure.
  struct Reporter {
    std::function<void(std::string_view line)> line;
    std::function<void(const SysError& failure)> failure;
  };

  Watcher(std::string home, const WatchOptions& options, Reporter reporter);

  // Looks at the home directory once. Between calls taken it asks should_stop,
  // so that a stop signal ends the watch after the step in hand.
  void poll(const std::function<bool()>& should_stop);

 private:
  Result<std::map<std::string, FileStamp>> activity_logs() const;
  void take_call(const std::string& log_name);
  Result<std::string> outcome_of_call(const std::string& node);
  Step<std::string> bulletin_outcome(const std::string& node);

  std::string home_;
  bool make_bulletin_;
  Reporter reporter_;
  LogWatch watch_;
  // A home directory that cannot be read is reported once, until it can again.
  std::optional<std::string> last_directory_failure_;
  bool started_ = false;
};

// Whether the home directory can be read; the watch cannot start without it.
Status home_is_readable(const std::string& home);

}  // namespace fm
