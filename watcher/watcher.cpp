#include "watcher.h"

#include <algorithm>
#include <ctime>
#include <tuple>
#include <utility>

#include "bbs/file_name.h"
#include "bulletin.h"
#include "console/console.h"
#include "local_time.h"
#include "log_blocks.h"
#include "platform/directory.h"
#include "platform/file.h"
#include "platform/file_replace.h"
#include "platform/file_status.h"
#include "recorder.h"
#include "run/run_context.h"
#include "text/counted.h"
#include "text/text_ops.h"

namespace fm {
namespace {

using namespace std::chrono_literals;

// How long one poll reads and merges a log before the others are looked at again:
// the calls of other nodes wait at most about that much longer behind a log that
// holds a long stretch of blocks, such as an old log copied in.
constexpr auto kTakeSlice = 250ms;
// A take of up to this many callers' calls is told call by call; a longer one, one
// line for the log.
constexpr std::size_t kCallsToldOneByOne = 10;

// The local time a line begins with: '2026-12-25 07:30:12'.
std::string local_time_text() {
  const std::time_t now = std::time(nullptr);
  const std::tm parts = local_time(now);
  char text[32];
  const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return std::string(text, size);
}

// A count with its thousands marked, as a sysop reads a big one: '2,360,114'.
std::string grouped(std::size_t count) {
  std::string digits = std::to_string(count);
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, 1, ',');
  }
  return digits;
}

// What the recorder did with a caller's block, as the watch tells it.
std::string taken_text(const TakenCall& call) {
  return call.caller + ", " + counted(call.downloads, "download merged", "downloads merged") +
         ", " + counted(call.entered, "entered", "entered") + " the leaderboard";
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

Watcher::Watcher(WatchedHome home, const WatchOptions& options, Reporter reporter)
    : home_(std::move(home.home)),
      shown_home_(std::move(home.shown)),
      home_origin_(std::move(home.origin)),
      make_bulletin_(options.make_bulletin),
      reporter_(std::move(reporter)),
      watch_(std::chrono::duration_cast<LogWatch::Clock::duration>(options.settle)) {}

bool Watcher::poll(const StopWait& stop_wait) {
  std::optional<std::map<std::string, FileStamp>> logs = look_at_logs();
  if (!logs) {
    return false;
  }
  if (!started_) {
    start(*logs);
    started_ = true;
  }
  tell_case_variants(*logs);
  LogWatch::Changes changes = watch_.poll(*logs, LogWatch::Clock::now());
  std::vector<std::string> changed = std::move(changes.changed);
  changed.insert(changed.end(), changes.settled.begin(), changes.settled.end());
  bool more = false;
  for (const std::string& name : due_logs(*logs, std::move(changed))) {
    if (stop_wait(0ns)) {
      break;
    }
    more = take_log(name, logs->at(name), stop_wait) || more;
  }
  // A log that is gone is forgotten: one that appears under its name is new.
  std::erase_if(positions_, [&](const auto& entry) {
    return !logs->contains(entry.first) && !unlooked_.contains(entry.first);
  });
  std::erase_if(pending_, [&](const std::string& name) { return !logs->contains(name); });
  std::erase_if(backlogs_, [&](const auto& entry) { return !logs->contains(entry.first); });
  if (bulletin_pending_ && !stop_wait(0ns)) {
    retry_bulletin();
  }
  save_positions();
  return more;
}

void Watcher::tell_stop() {
  reporter_.line(local_time_text() + " stopped watching " + shown_home_);
}

// One directory read and a look at each log. An entry that cannot be looked at, or
// is no regular file, is told once and passed over: the other logs are watched on.
// An entry named like a log but no node's (a log renamed by a rotation) is told
// once and never taken: its calls were taken under the node's own name.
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
    const std::string path = path_of(name);
    if (!node_log_node(name)) {
      if (begins_as_activity_log(name)) {
        report_once("not watched " + name, SysError{path, "not a node's log, not watched"});
      }
      continue;
    }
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
  reporter_.line(local_time_text() + " watching " + shown_home_ + " (" + home_origin_ +
                 "): " + counted(logs.size(), "activity log", "activity logs"));
  if (logs.empty()) {
    reporter_.failure(SysError{home_.empty() ? "./" : home_,
                               "no activity log yet; the watch goes on and takes "
                               "each log as the BBS starts it"});
  }
  Result<std::optional<LogPositions>> known = known_positions();
  if (!known) {
    reporter_.failure(known.error());
  } else if (*known) {
    positions_ = **known;
    saved_positions_ = **known;
    return;
  }
  for (const auto& [name, stamp] : logs) {
    Result<std::uint64_t> end = complete_lines_end(path_of(name), stamp.size);
    if (end) {
      set_position(name, *end);
    }
  }
}

// nullopt when there is no position file, or one that is not FMWATCH's (told).
Result<std::optional<LogPositions>> Watcher::known_positions() const {
  const std::string path = TRY(resolve_path(position_file_path(home_)));
  const std::optional<std::string> text = TRY(read_position_file(path));
  if (!text) {
    return std::optional<LogPositions>();
  }
  std::optional<LogPositions> known = parse_positions(*text);
  if (!known) {
    reporter_.failure(SysError{path,
                               "not a position file of FMWATCH; the logs as they are "
                               "count as taken"});
  }
  return known;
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
                     *node_log_node(upper) + "; the one that changes is read"});
  }
}

// The calls of several logs are merged in the order the BBS wrote them, as the
// after-call event would have merged them: by each log's last change as the file
// system dates it, then by node.
std::vector<std::string> Watcher::due_logs(const std::map<std::string, FileStamp>& logs,
                                           std::vector<std::string> changed) const {
  std::vector<std::string> due = std::move(changed);
  for (const std::string& name : pending_) {
    if (logs.contains(name) && std::find(due.begin(), due.end(), name) == due.end()) {
      due.push_back(name);
    }
  }
  std::sort(due.begin(), due.end(), [&](const std::string& a, const std::string& b) {
    const auto key = [&](const std::string& name) {
      return std::tuple(logs.at(name).modified_ns, *node_log_node(name), name);
    };
    return key(a) < key(b);
  });
  return due;
}

bool Watcher::take_log(const std::string& name, const FileStamp& stamp, const StopWait& stop_wait) {
  pending_.erase(name);
  // An emptied log (a rotation that copies and truncates) has nothing to take, and
  // is never handed to code that would count it as missing.
  if (stamp.size == 0) {
    set_position(name, 0);
    return false;
  }
  // A client that caches a file's size may report more than it can read yet: the
  // log waits for a poll where its bytes reach that far.
  Result<bool> readable = readable_to(path_of(name), stamp.size);
  if (!readable || !*readable) {
    if (!readable) {
      report_read_failure(name, readable.error());
    }
    pending_.insert(name);
    return false;
  }
  Result<LogTake> stretch = stretch_of(name, stamp);
  if (!stretch) {
    report_read_failure(name, stretch.error());
    pending_.insert(name);
    return false;
  }
  const LockWait lock_wait = lock_wait_of(stop_wait);
  Console quiet;
  Outcome<TakenCalls> taken = take_calls(quiet, *stretch, lock_wait);
  if (taken.failed()) {
    report_read_failure(name, taken.error());
    pending_.insert(name);
    return false;
  }
  if (taken.stopped()) {
    return false;
  }
  failures_.recovered(name);
  set_position(name, taken->taken_to);
  const bool more = taken->more;
  if (more) {
    pending_.insert(name);
  }
  tell_taken(name, *taken, more);
  return more;
}

// From the position (the log's start when the log is not the one taken) to the end
// of its complete lines; the last block only once the log has settled there.
Result<LogTake> Watcher::stretch_of(const std::string& name, const FileStamp& stamp) const {
  const std::string path = path_of(name);
  const auto known = positions_.find(name);
  const LogPosition position = known == positions_.end() ? LogPosition{} : known->second;
  const bool same = TRY(still_holds(path, stamp.size, position));
  const std::uint64_t end = TRY(complete_lines_end(path, stamp.size));
  LogTake take;
  take.run = RunContext{*node_log_node(name), home_};
  take.log_path = path;
  take.from = same ? position.offset : 0;
  take.end = end;
  take.last_block_complete = end == stamp.size && watch_.has_settled(name);
  take.until = std::chrono::steady_clock::now() + kTakeSlice;
  take.calls_listed = kCallsToldOneByOne;
  return take;
}

// A few calls are told one by one; a long stretch once it is all taken, in one line.
// The bulletin is made once the leaderboard changed, after the calls of the take.
void Watcher::tell_taken(const std::string& name, const TakenCalls& taken, bool more) {
  const std::string node = *node_log_node(name);
  std::vector<std::string> parts;
  bool changed = taken.leaderboard_changed;
  if (more || backlogs_.contains(name) || taken.recorded.calls > kCallsToldOneByOne) {
    Backlog& stretch = backlogs_[name];
    stretch.calls += taken.recorded.calls;
    stretch.leaderboard_changed = stretch.leaderboard_changed || changed;
    if (more) {
      return;
    }
    changed = stretch.leaderboard_changed;
    if (stretch.calls > 0) {
      parts.push_back(grouped(stretch.calls) + " calls taken from " + name);
    }
    backlogs_.erase(name);
  } else if (!taken.listed.empty()) {
    for (std::size_t index = 0; index + 1 < taken.listed.size(); ++index) {
      tell(node, taken_text(taken.listed[index]));
    }
    parts.push_back(taken_text(taken.listed.back()));
  }
  if (taken.stop) {
    parts.push_back(taken.stop->message);
  }
  if (make_bulletin_ && changed) {
    parts.push_back(bulletin_outcome(node));
  }
  tell_parts(node, parts);
}

void Watcher::tell(const std::string& node, const std::string& text) {
  reporter_.line(local_time_text() + " node " + node + ": " + text);
}

// One line of the parts joined by "; ", none when there is no part.
void Watcher::tell_parts(const std::string& node, const std::vector<std::string>& parts) {
  if (parts.empty()) {
    return;
  }
  std::string text = parts.front();
  for (std::size_t index = 1; index < parts.size(); ++index) {
    text += "; " + parts[index];
  }
  tell(node, text);
}

// A bulletin whose display file or any further form could not be written is made
// again, whole, at the next poll.
std::string Watcher::bulletin_outcome(const std::string& node) {
  Console quiet;
  Outcome<BulletinWritten> bulletin = make_bulletins(quiet, RunEnvironment{node, home_});
  if (bulletin.failed()) {
    bulletin_pending_ = node;
    report_once("bulletin", bulletin.error());
    return "the bulletin could not be made";
  }
  if (bulletin.stopped()) {
    bulletin_pending_.reset();
    failures_.recovered("bulletin");
    return "no bulletin: " + bulletin.stop().message;
  }
  std::string made = "bulletin " + bulletin->display_path + " made";
  if (!bulletin->failures.empty()) {
    bulletin_pending_ = node;
    report_once("bulletin", bulletin->failures.front());
    const std::string failed = failed_forms(bulletin->failures) + " could not be made";
    return bulletin->display_written ? made + "; " + failed : failed;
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
    tell(node, outcome + " after all");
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
  if (Status written = write_positions(); !written) {
    report_once("positions", written.error());
    return;
  }
  failures_.recovered("positions");
  saved_positions_ = positions_;
}

Status Watcher::write_positions() const {
  const std::string path = TRY(resolve_path(position_file_path(home_)));
  return replace_file(path, positions_text(positions_));
}

// A rotation may rename or remove a log between the poll's look and the read; that
// is no failure, and the next poll finds the log gone or new under its name.
void Watcher::report_read_failure(const std::string& name, const SysError& failure) {
  const std::string path = path_of(name);
  if (failure.file == path) {
    Result<EntryStatus> status = entry_status(path);
    if (status && status->type == EntryType::kMissing) {
      return;
    }
  }
  report_once(name, failure);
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
