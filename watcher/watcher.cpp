#include "watcher.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "bulletin.h"
#include "console.h"
#include "directory.h"
#include "file.h"
#include "file_name.h"
#include "leaderboard_file.h"
#include "local_time.h"
#include "recorder.h"
#include "run_context.h"

namespace fm {
namespace {

// The local time a line begins with: '2026-12-25 07:30:12'.
std::string local_time_text() {
  const std::time_t now = std::time(nullptr);
  const std::tm parts = local_time(now);
  char text[32];
  const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return std::string(text, size);
}

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// What the recorder did with the newest call block, as the watch tells it.
std::string recorded_text(const RecordedCalls& recorded) {
  if (recorded.calls == 0) {
    return "the newest call block is no caller's";
  }
  return recorded.newest_caller + ", " +
         counted(recorded.downloads, "download merged", "downloads merged") + ", " +
         counted(recorded.entered, "entered", "entered") + " the leaderboard";
}

// The leaderboard's bytes, to tell whether a step changed it; nullopt when missing.
Result<std::optional<std::string>> leaderboard_bytes(const std::string& home) {
  const std::string path = TRY(resolve_path(leaderboard_path(home)));
  if (!entry_exists(path)) {
    return std::optional<std::string>();
  }
  File file = TRY(File::open_read(path));
  std::string bytes(kFileLength + 1, '\0');
  bytes.resize(TRY(file.read_at(0, bytes)));
  TRY(file.close());
  return std::optional<std::string>(std::move(bytes));
}

}  // namespace

Watcher::Watcher(std::string home, const WatchOptions& options, Reporter reporter)
    : home_(std::move(home)),
      make_bulletin_(options.make_bulletin),
      reporter_(std::move(reporter)),
      watch_(std::chrono::duration_cast<LogWatch::Clock::duration>(options.settle)) {}

void Watcher::poll(const std::function<bool()>& should_stop) {
  Result<std::map<std::string, FileStamp>> logs = activity_logs();
  if (!logs) {
    if (last_directory_failure_ != logs.error().reason) {
      reporter_.failure(logs.error());
      last_directory_failure_ = logs.error().reason;
    }
    return;
  }
  last_directory_failure_.reset();
  if (!started_) {
    // The sysop sees that the watch runs, and where.
    reporter_.line(local_time_text() + " watching " + (home_.empty() ? "./" : home_) + ": " +
                   counted(logs->size(), "activity log", "activity logs"));
    started_ = true;
  }
  std::vector<std::string> settled = watch_.poll(*logs, LogWatch::Clock::now());
  // In the order of the nodes, whatever case each log's name is in.
  std::stable_sort(settled.begin(), settled.end(), [](const std::string& a, const std::string& b) {
    return *activity_log_node(a) < *activity_log_node(b);
  });
  for (const std::string& log_name : settled) {
    if (should_stop()) {
      return;
    }
    take_call(log_name);
  }
}

// One directory read and a stat per log.
Result<std::map<std::string, FileStamp>> Watcher::activity_logs() const {
  std::map<std::string, FileStamp> logs;
  for (const std::string& name : TRY(directory_names(home_))) {
    if (!activity_log_node(name)) {
      continue;
    }
    if (const std::optional<FileStamp> stamp = TRY(file_stamp(home_ + name))) {
      logs.emplace(name, *stamp);
    }
  }
  return logs;
}

void Watcher::take_call(const std::string& log_name) {
  const std::string node = *activity_log_node(log_name);
  Result<std::string> outcome = outcome_of_call(node);
  if (!outcome) {
    reporter_.failure(outcome.error());
    return;
  }
  reporter_.line(local_time_text() + " node " + node + ": " + *outcome);
}

Result<std::string> Watcher::outcome_of_call(const std::string& node) {
  const std::optional<std::string> before = TRY(leaderboard_bytes(home_));
  Console quiet;
  Step<RecordedCalls> recorded =
      record_calls(quiet, RecorderInput{"", node, home_}, kLeaderboardHoldLimit);
  if (const SysError* error = recorded.error()) {
    return *error;
  }
  if (const Stop* stop = recorded.stop()) {
    return stop->message;
  }
  std::string text = recorded_text(*recorded);
  if (!make_bulletin_ || TRY(leaderboard_bytes(home_)) == before) {
    return text;
  }
  Step<std::string> bulletin = bulletin_outcome(node);
  if (const SysError* error = bulletin.error()) {
    reporter_.failure(*error);
    return text + "; the bulletin could not be made";
  }
  if (const Stop* stop = bulletin.stop()) {
    return text + "; no bulletin: " + stop->message;
  }
  return text + "; bulletin " + *bulletin + " made";
}

Step<std::string> Watcher::bulletin_outcome(const std::string& node) {
  Console quiet;
  return make_bulletin(quiet, BulletinEnvironment{node, home_});
}

Status home_is_readable(const std::string& home) {
  TRY(directory_names(home));
  return ok_status();
}

}  // namespace fm
