#pragma once

// Which activity logs of the home directory have a call to take: a log that
// changed and then stayed unchanged for the settle time. The BBS appends a call's
// lines over its last seconds, so a log still growing is left alone until it
// settles. A log new to the watch, those found at start included, counts as
// changed: what has been taken of it is the positions' business, not the stamps'.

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

  // The logs as this poll found them, by name. Returns the names whose change has
  // settled, each once per change, in name order.
  std::vector<std::string> poll(const std::map<std::string, FileStamp>& logs,
                                Clock::time_point now);

 private:
  struct LogState {
    FileStamp stamp;
    std::optional<Clock::time_point> changed_at;  // set while a change waits to settle
  };

  Clock::duration settle_;
  std::map<std::string, LogState> logs_;
};

}  // namespace fm
