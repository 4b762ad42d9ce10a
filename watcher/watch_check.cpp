#include "watch_check.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bbs/file_name.h"
#include "home_check.h"
#include "log_check.h"
#include "log_positions.h"
#include "platform/directory.h"
#include "platform/file.h"
#include "platform/file_status.h"
#include "system_file.h"
#include "text/counted.h"

namespace fm {
namespace {

// The positions the next start begins from; nullopt when it counts the logs as
// they are as taken (no position file, or one that is none).
std::optional<LogPositions> positions_at_start(const std::string& home, CheckReport& report) {
  Result<std::string> path = resolve_path(position_file_path(home));
  Result<std::optional<std::string>> text =
      path ? read_position_file(*path) : Result<std::optional<std::string>>(path.error());
  if (!text) {
    report.problem(std::string(kPositionFileName),
                   "cannot be read: " + text.error().reason +
                       "; FMWATCH tells it at start and counts the logs as "
                       "they are as taken");
    return std::nullopt;
  }
  if (!*text) {
    report.note(std::string(kPositionFileName),
                shown(*path) +
                    " is missing: at its first start FMWATCH counts the logs "
                    "as they are as taken and takes the calls logged after");
    return std::nullopt;
  }
  std::optional<LogPositions> positions = parse_positions(**text);
  if (!positions) {
    report.problem(std::string(kPositionFileName),
                   shown(*path) +
                       " is no position file of FMWATCH: at start it says so "
                       "and counts the logs as they are as taken");
    return std::nullopt;
  }
  report.note(std::string(kPositionFileName),
              shown(*path) + ", " + counted(positions->size(), "position", "positions"));
  return positions;
}

// What the next start does with a log of size bytes, from its position.
std::string start_of_take(const std::string& path, std::uint64_t size,
                          const std::optional<LogPositions>& positions, const std::string& name,
                          CheckReport& report) {
  if (!positions) {
    return "FMWATCH counts it as taken up to its end at its first start";
  }
  const auto found = positions->find(name);
  if (found == positions->end()) {
    return "not in FMWATCH.POS: new to the watch, which takes its calls from its start";
  }
  const LogPosition& position = found->second;
  Result<bool> holds = still_holds(path, size, position);
  if (!holds) {
    report.problem(name, "cannot be read: " + holds.error().reason);
    return "";
  }
  const std::string at = "FMWATCH.POS has it taken up to byte " + std::to_string(position.offset);
  if (!*holds) {
    return at +
           ", but its bytes before that changed since: FMWATCH takes it again from its "
           "start";
  }
  if (position.offset < size) {
    return at + "; " + counted(size - position.offset, "byte waits", "bytes wait") + " to be taken";
  }
  return at + ", its end";
}

void look_at_log(const std::string& home, const std::string& name,
                 const std::optional<LogPositions>& positions, CheckReport& report) {
  const std::string path = home + name;
  Result<EntryStatus> status = entry_status(path);
  if (!status) {
    report.problem(name, "cannot be looked at: " + status.error().reason +
                             "; FMWATCH tells it once and passes it over");
    return;
  }
  if (status->type == EntryType::kMissing) {
    return;  // a dangling link: the watch sees no log there either
  }
  if (status->type != EntryType::kRegular) {
    report.problem(name, shown(path) + " is " + entry_type_name(status->type) +
                             ", not a regular file: FMWATCH tells it once and passes it over");
    return;
  }
  const std::string described =
      shown(path) + ", the log of node " + shown(*node_log_node(name));
  if (status->size == 0) {
    report.note(name, described + ", is empty: FMWATCH passes it over until the BBS writes it");
    return;
  }
  LogScan scan;
  const Status read = read_pieces(path, [&scan](std::string_view bytes) -> Result<bool> {
    scan.feed(bytes);
    return true;
  });
  if (!read) {
    report.problem(name, "cannot be read: " + read.error().reason);
    return;
  }
  describe_log(scan.finish(), name, described, report);
  if (const std::string take = start_of_take(path, status->size, positions, name, report);
      !take.empty()) {
    report.note(name, take);
  }
}

// Every node's log in the home directory, as the watch would take it.
void look_at_watched_logs(const std::string& home, CheckReport& report) {
  Result<std::vector<std::string>> names = directory_names(home);
  if (!names) {
    report.problem("HOMEPATH", "the home directory cannot be listed: " + names.error().reason +
                                   "; FMWATCH ends at start");
    return;
  }
  std::sort(names->begin(), names->end());
  const std::optional<LogPositions> positions = positions_at_start(home, report);
  std::vector<std::string> logs;
  for (const std::string& name : *names) {
    if (node_log_node(name)) {
      logs.push_back(name);
      look_at_log(home, name, positions, report);
    } else if (begins_as_activity_log(name)) {
      report.note(name, "is no node's log: FMWATCH leaves it alone");
    }
  }
  if (logs.empty()) {
    report.note("HOMEPATH", "no activity log yet: FMWATCH takes each log as the BBS starts it");
  }
  note_case_pairs(logs, report);
}

}  // namespace

CheckReport check_watch(const RunEnvironment& environment) {
  return check_watched_home(environment, look_at_watched_logs);
}

}  // namespace fm
