#pragma once

// Which activity logs of the home directory may have a call to take: a log that
// changed may have closed a block, and one that changed and then stayed unchanged
// for the settle time has finished its last block. The BBS appends a call's lines
// over its last seconds, so the last block of a log still growing is left alone
// until the log settles. A log new to the watch, those found at start included,
// counts as changed: what has been taken of it is the positions' business, not the
// stamps'.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/directory.h"

namespace fm {

class LogWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LogWatch(Clock::duration settle) : settle_(settle) {}

  struct Changes {
    std::vector<std::string> changed;  // since the last poll
    std::vector<std::string> settled;  // each once per change
  };

  // The logs as this poll found them, by name; the names in the changes in name order.
  Changes poll(const std::map<std::string, FileStamp>& logs, Clock::time_point now);
  // Whether the log has stayed unchanged for the settle time since it last changed.
  bool has_settled(const std::string& name) const;

 private:
  struct LogState {
    FileStamp stamp;
    std::optional<Clock::time_point> changed_at;  // set while a change waits to settle
  };

  Clock::duration settle_;
  std::map<std::string, LogState> logs_;
};

}  // namespace fm
