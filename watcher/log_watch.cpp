/*
 * Compares each poll's stamps with those of the poll before and reports a log once its stamp has
 * stood for the settle time.
 */
#include "log_watch.h"

namespace fm {

std::vector<std::string> LogWatch::poll(const std::map<std::string, FileStamp>& logs,
                                        Clock::time_point now) {
  // Built afresh, so a log missing from this poll is forgotten.
  std::map<std::string, LogState> next;
  std::vector<std::string> settled;
  for (const auto& [name, stamp] : logs) {
    LogState state{stamp, std::nullopt};
    const auto known = logs_.find(name);
    if (known != logs_.end()) {
      state.changed_at = known->second.changed_at;
    }
    const bool changed = known == logs_.end() || !(known->second.stamp == stamp);
    if (changed) {
      state.changed_at = now;
    } else if (state.changed_at && now - *state.changed_at >= settle_) {
      // Without the reset, the log would be reported again at every later poll.
      state.changed_at.reset();
      settled.push_back(name);
    }
    next.emplace(name, state);
  }
  logs_ = std::move(next);
  return settled;
}

}  // namespace fm
