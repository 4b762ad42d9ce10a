#include "watcher.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "bbs/file_name.h"
#include "bbs/leaderboard_file.h"
#include "bulletin.h"
#include "console/console.h"
#include "local_time.h"
#include "log_stretch.h"
#include "platform/directory.h"
#include "platform/file.h"
#include "platform/file_replace.h"
#include "platform/file_status.h"
#include "recorder.h"
#include "run/run_context.h"
#include "text/text_ops.h"

namespace fm {
namespace {

using namespace std::chrono_literals;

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

// What the recorder did with a caller's block, as the watch tells it.
std::string recorded_text(const RecordedCalls& recorded) {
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
  return std::optional<std::string>(TRY(read_head(path, kFileLength + 1)));
}

// The logs in the order of their nodes, whatever case each name is in.
void sort_by_node(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string node_a = *activity_log_node(a);
    const std::string node_b = *activity_log_node(b);
    return node_a != node_b ? node_a < node_b : a < b;
  });
}

// The stamp of the regular file at path; nullopt when it is gone (a dangling link
// included), a failure when it cannot be looked at or is no regular file.
Result<std::optional<FileStamp>> look_at(const std::string& path) {
  const EntryStatus status = TRY(entry_status(path));
  if (status.type == EntryType::kMissing) {
    return std::optional<FileStamp>();
  }
  if (status.type != EntryType::kRegular) {
    return SysError{path, "Not a regular file"};
  }
  return file_stamp(path);
}

// A step's waits for the lock end at once when a stop comes; the step then
// writes nothing.
LockWait lock_wait_of(const Watcher::StopWait& stop_wait) {
  return LockWait{kLockWaitLimit, [&stop_wait] { return stop_wait(0ns); }};
}

bool is_stop(const SysError& error) {
  return error.reason == kLockWaitStopped;
}

// The further forms of the bulletin that could not be written, by name.
std::string failed_forms(const std::vector<SysError>& failures) {
  std::string names;
  for (const SysError& failure : failures) {
    if (!names.empty()) {
      names += &failure == &failures.back() ? " and " : ", ";
    }
    names += failure.file;
  }
  return names;
}

}  // namespace

Watcher::Watcher(std::string home, const WatchOptions& options, Reporter reporter)
    : home_(std::move(home)),
      make_bulletin_(options.make_bulletin),
      reporter_(std::move(reporter)),
      watch_(std::chrono::duration_cast<LogWatch::Clock::duration>(options.settle)) {}

void Watcher::poll(const StopWait& stop_wait) {
  std::optional<std::map<std::string, FileStamp>> logs = look_at_logs();
  if (!logs) {
    return;
  }
  if (!started_) {
    start(*logs);
    started_ = true;
  }
  tell_case_variants(*logs);
  std::vector<std::string> due = watch_.poll(*logs, LogWatch::Clock::now());
  for (const std::string& name : pending_) {
    if (logs->contains(name) && std::find(due.begin(), due.end(), name) == due.end()) {
      due.push_back(name);
    }
  }
  sort_by_node(due);
  for (const std::string& name : due) {
    if (stop_wait(0ns)) {
      break;
    }
    take_log(name, logs->at(name).size, stop_wait);
  }
  // A log that is gone is forgotten: one that appears under its name is new.
  std::erase_if(positions_, [&](const auto& entry) {
    return !logs->contains(entry.first) && !unlooked_.contains(entry.first);
  });
  std::erase_if(pending_, [&](const std::string& name) { return !logs->contains(name); });
  if (bulletin_pending_ && !stop_wait(0ns)) {
    retry_bulletin();
  }
  save_positions();
}

// One directory read and a look at each log. An entry that cannot be looked at, or
// is no regular file, is told once and passed over: the other logs are watched on.
std::optional<std::map<std::string, FileStamp>> Watcher::look_at_logs() {
  Result<std::vector<std::string>> names = directory_names(home_);
  if (!names) {
    report_once(home_, names.error());
    return std::nullopt;
  }
  failures_.recovered(home_);
  std::map<std::string, FileStamp> logs;
  unlooked_.clear();
  for (const std::string& name : *names) {
    if (!activity_log_node(name)) {
      continue;
    }
    const std::string path = path_of(name);
    Result<std::optional<FileStamp>> stamp = look_at(path);
    if (!stamp) {
      report_once(path, stamp.error());
      unlooked_.insert(name);
      continue;
    }
    failures_.recovered(path);
    if (*stamp) {
      logs.emplace(name, **stamp);
    }
  }
  return logs;
}

// The positions of the last watch, or, on the first start (or after a position
// file that is not one), the logs as they are now, which count as seen.
void Watcher::start(const std::map<std::string, FileStamp>& logs) {
  const std::string shown_home = home_.empty() ? "./" : home_;
  reporter_.line(local_time_text() + " watching " + shown_home + ": " +
                 counted(logs.size(), "activity log", "activity logs"));
  if (logs.empty()) {
    reporter_.failure(SysError{shown_home,
                               "no activity log yet; the watch goes on and takes "
                               "each log as the BBS starts it"});
  }
  Result<std::string> path = resolve_path(position_file_path(home_));
  Result<std::optional<std::string>> text =
      path ? read_position_file(*path) : Result<std::optional<std::string>>(path.error());
  std::optional<LogPositions> known;
  if (!text) {
    reporter_.failure(text.error());
  } else if (*text) {
    known = parse_positions(**text);
    if (!known) {
      reporter_.failure(SysError{*path,
                                 "not a position file of FMWATCH; the logs as they are "
                                 "count as taken"});
    }
  }
  if (known) {
    positions_ = *known;
    saved_positions_ = *known;
    return;
  }
  for (const auto& [name, stamp] : logs) {
    set_position(name, stamp.size);
  }
}

// The BBS sees names without regard to case, so two of them for one node are a
// leftover copy beside the live log; the one that changes is the one read.
void Watcher::tell_case_variants(const std::map<std::string, FileStamp>& logs) {
  std::map<std::string, std::vector<std::string>> by_name;
  for (const auto& [name, stamp] : logs) {
    by_name[upper_case(name)].push_back(name);
  }
  for (const auto& [upper, names] : by_name) {
    if (names.size() < 2) {
      continue;
    }
    std::string listed = names.front();
    for (std::size_t index = 1; index < names.size(); ++index) {
      listed += (index + 1 == names.size() ? " and " : ", ") + names[index];
    }
    report_once(
        "variants " + upper,
        SysError{home_.empty() ? "./" : home_,
                 listed + (names.size() == 2 ? " are both" : " are all") + " logs of node " +
                     *activity_log_node(upper) + "; the one that changes is read"});
  }
}

void Watcher::take_log(const std::string& name, std::uint64_t size, const StopWait& stop_wait) {
  const std::string path = path_of(name);
  pending_.erase(name);
  // An emptied log (a rotation that copies and truncates) has nothing to take, and
  // is never handed to code that would count it as missing.
  if (size == 0) {
    set_position(name, 0);
    return;
  }
  Result<bool> readable = readable_to(path, size);
  if (!readable || !*readable) {
    if (!readable) {
      report_once(name, readable.error());
    }
    pending_.insert(name);
    return;
  }
  const LogPosition known = positions_.contains(name) ? positions_.at(name) : LogPosition{};
  Result<bool> same = still_holds(path, size, known);
  Result<std::vector<std::uint64_t>> starts =
      same ? call_block_starts(path, *same ? known.offset : 0, size)
           : Result<std::vector<std::uint64_t>>(same.error());
  if (!starts) {
    report_once(name, starts.error());
    pending_.insert(name);
    return;
  }
  const LockWait lock_wait = lock_wait_of(stop_wait);
  for (std::size_t index = 0; index < starts->size(); ++index) {
    if (stop_wait(0ns)) {
      set_position(name, (*starts)[index]);
      return;
    }
    const std::uint64_t end = index + 1 < starts->size() ? (*starts)[index + 1] : size;
    if (!take_block(name, end, lock_wait)) {
      set_position(name, (*starts)[index]);
      pending_.insert(name);
      return;
    }
  }
  set_position(name, size);
}

bool Watcher::take_block(const std::string& name, std::uint64_t end, const LockWait& lock_wait) {
  const std::string node = *activity_log_node(name);
  Result<std::optional<std::string>> before = leaderboard_bytes(home_);
  Console quiet;
  Outcome<RecordedCalls> recorded =
      before ? record_call_ending_at(quiet, RecorderInput{"", node, home_}, path_of(name), end,
                                     lock_wait)
             : Outcome<RecordedCalls>(before.error());
  if (const SysError* error = recorded.error()) {
    if (!is_stop(*error)) {
      report_once(name, *error);
    }
    return false;
  }
  failures_.recovered(name);
  std::string text;
  if (const Stop* stop = recorded.stop()) {
    text = stop->message;
  } else if (recorded->calls > 0) {
    text = recorded_text(*recorded);
  }
  Result<std::optional<std::string>> after = leaderboard_bytes(home_);
  if (make_bulletin_ && (!after || *after != *before)) {
    text += (text.empty() ? "" : "; ") + bulletin_outcome(node);
  }
  if (!text.empty()) {
    reporter_.line(local_time_text() + " node " + node + ": " + text);
  }
  return true;
}

// A bulletin whose display file or any further form could not be written is made
// again, whole, at the next poll.
std::string Watcher::bulletin_outcome(const std::string& node) {
  Console quiet;
  Outcome<BulletinWritten> bulletin = make_bulletins(quiet, BulletinEnvironment{node, home_});
  if (const SysError* error = bulletin.error()) {
    bulletin_pending_ = node;
    report_once("bulletin", *error);
    return "the bulletin could not be made";
  }
  if (const Stop* stop = bulletin.stop()) {
    bulletin_pending_.reset();
    failures_.recovered("bulletin");
    return "no bulletin: " + stop->message;
  }
  std::string made = "bulletin " + bulletin->display_path + " made";
  if (!bulletin->flavour_failures.empty()) {
    bulletin_pending_ = node;
    report_once("bulletin", bulletin->flavour_failures.front());
    return made + "; " + failed_forms(bulletin->flavour_failures) + " could not be made";
  }
  bulletin_pending_.reset();
  failures_.recovered("bulletin");
  return made;
}

// A bulletin that failed is made at the next poll that can, with no call needed.
void Watcher::retry_bulletin() {
  const std::string node = *bulletin_pending_;
  std::string outcome = bulletin_outcome(node);
  if (!bulletin_pending_) {
    reporter_.line(local_time_text() + " node " + node + ": " + outcome + " after all");
  }
}

void Watcher::set_position(const std::string& name, std::uint64_t offset) {
  Result<LogPosition> position = position_in(path_of(name), offset);
  if (position) {
    positions_[name] = *position;
  }
}

void Watcher::save_positions() {
  if (positions_ == saved_positions_) {
    return;
  }
  Result<std::string> path = resolve_path(position_file_path(home_));
  Status written = path ? replace_file(*path, positions_text(positions_)) : Status(path.error());
  if (!written) {
    report_once("positions", written.error());
    return;
  }
  failures_.recovered("positions");
  saved_positions_ = positions_;
}

void Watcher::report_once(const std::string& subject, const SysError& failure) {
  if (failures_.is_news(subject, failure)) {
    reporter_.failure(failure);
  }
}

Status home_can_be_watched(const std::string& home) {
  if (last_component_start(home) < home.size()) {
    Result<EntryStatus> named = entry_status(home);
    if (named && named->type == EntryType::kDirectory) {
      return SysError{
          home, "names a directory, but does not end with \"/\": write HOMEPATH=" + home + "/"};
    }
  }
  TRY(directory_names(home));
  return ok_status();
}

}  // namespace fm
