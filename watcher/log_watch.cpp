#include "log_watch.h"

#include "file_name.h"

namespace fm {
namespace {

constexpr std::string_view kLogPrefix = "Activity.";
constexpr std::size_t kNodeLength = 3;

}  // namespace

std::optional<std::string> activity_log_node(std::string_view name) {
  if (name.size() != kLogPrefix.size() + kNodeLength ||
      !names_match(name.substr(0, kLogPrefix.size()), kLogPrefix)) {
    return std::nullopt;
  }
  return std::string(name.substr(kLogPrefix.size()));
}

std::vector<std::string> LogWatch::poll(const std::map<std::string, FileStamp>& logs,
                                        Clock::time_point now) {
  std::map<std::string, LogState> next;
  std::vector<std::string> settled;
  for (const auto& [name, stamp] : logs) {
    LogState state{stamp, std::nullopt};
    const auto known = logs_.find(name);
    if (known != logs_.end()) {
      state.changed_at = known->second.changed_at;
    }
    const bool changed = known == logs_.end() ? !first_poll_ : !(known->second.stamp == stamp);
    if (changed) {
      state.changed_at = now;
    } else if (state.changed_at && now - *state.changed_at >= settle_) {
      state.changed_at.reset();
      settled.push_back(name);
    }
    next.emplace(name, state);
  }
  logs_ = std::move(next);
  first_poll_ = false;
  return settled;
}

}  // namespace fm
