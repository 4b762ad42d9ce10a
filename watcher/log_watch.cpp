#include "log_watch.h"

namespace fm {

LogWatch::Changes LogWatch::poll(const std::map<std::string, FileStamp>& logs,
                                 Clock::time_point now) {
  std::map<std::string, LogState> next;
  Changes changes;
  for (const auto& [name, stamp] : logs) {
    LogState state{stamp, std::nullopt};
    const auto known = logs_.find(name);
    if (known != logs_.end()) {
      state.changed_at = known->second.changed_at;
    }
    const bool changed = known == logs_.end() || !(known->second.stamp == stamp);
    if (changed) {
      state.changed_at = now;
      changes.changed.push_back(name);
    } else if (state.changed_at && now - *state.changed_at >= settle_) {
      state.changed_at.reset();
      changes.settled.push_back(name);
    }
    next.emplace(name, state);
  }
  logs_ = std::move(next);
  return changes;
}

bool LogWatch::has_settled(const std::string& name) const {
  const auto known = logs_.find(name);
  return known != logs_.end() && !known->second.changed_at;
}

}  // namespace fm
