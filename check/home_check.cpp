// The home directory looked at file by file, in the order a run meets them. Each
// file is looked at with stat first and opened for reading only when it is a
// regular file, so a FIFO at a system file's name cannot hold the look up.

#include "home_check.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "bbs/banner.h"
#include "bbs/config.h"
#include "bbs/file_name.h"
#include "bbs/leaderboard_file.h"
#include "bbs/write_permit.h"
#include "call_survey.h"
#include "config_check.h"
#include "leaderboard_check.h"
#include "log_check.h"
#include "platform/directory.h"
#include "platform/file.h"
#include "platform/file_replace.h"
#include "platform/file_status.h"
#include "platform/file_system.h"
#include "platform/lock.h"
#include "platform/lock_directory.h"
#include "run/environment_variable.h"
#include "run/run_context.h"
#include "run/version.h"
#include "system_file.h"
#include "text/counted.h"

namespace fm {
namespace {

// A longer WCNODEID only gets a remark that its last three characters count: "0012" has four, so
// the note says so, while "001" passes without it.
constexpr std::size_t kNodeLength = 3;

// The reason a program's write would fail with, as the system gives it where it
// tells (a read-only file system), else the usual one.
// The example to start a configuration from: the installed one where the
// programs were installed, else the copies of the source tree and the zip.
std::string example_config_hint() {
  const Result<EntryStatus> installed = entry_status(std::string(kInstalledExampleConfig));
  if (installed && installed->type == EntryType::kRegular) {
    return "the example " + std::string(kInstalledExampleConfig) + " explains every key";
  }
  return "the example explains every key: examples/FASTMOVE.CFG in the source tree, "
         "example\\FASTMOVE.CFG in the Windows zip";
}

// The overload with an error code does not throw. When the current directory cannot be told, for
// instance because it was removed, "." stands in for it and the report still gets written.
std::string current_directory() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::current_path(error);
  return error ? std::string(".") : path.string();
}

// Whether a name of the home's directory is an activity log that a recorder can
// be run on. The home directory is a plain prefix, so its text after the last
// separator leads every log's name.
bool is_log_name(std::string_view name, std::string_view lead) {
  // The prefix test has to stay first. substr(0, n) merely shortens for a name that is too short,
  // but substr(n) throws when n lies past the end, so the second operand relies on the first
  // having turned such names away. With the lead "X", "XActivity.001" is judged by "Activity.001".
  return names_match(name.substr(0, lead.size()), lead) &&
         activity_log_node(name.substr(lead.size())).has_value();
}

// The separator a path is written with, so that a name put after it keeps one
// kind: its own last separator, else the system's ("\\" on Windows, where "/"
// separates too).
char separator_of(std::string_view path) {
  constexpr char kPreferred = static_cast<char>(std::filesystem::path::preferred_separator);
  // The braces make a string of these two characters; parentheses would be read as a count and a
  // fill character. Where the preferred separator is "/" itself, the set just holds it twice.
  const std::size_t at = path.find_last_of(std::string{'/', kPreferred});
  return at == std::string_view::npos ? kPreferred : path[at];
}

// An empty path has no separator of its own, so quoted_separator("") gives the system's.
std::string quoted_separator(std::string_view path) {
  return std::string("\"") + separator_of(path) + "\"";
}

// A stop as the programs show it, from the same text they stop with.
std::string quoted(const Stop& stop) {
  return "\"" + stop.message + "\"";
}

std::string bytes_text(std::uint64_t size) {
  return counted(size, "byte", "bytes");
}

// The findings of the logs' calls together, as they meet in one leaderboard.
constexpr std::string_view kSurveyLabel = "Calls";

class HomeCheck {
 public:
  explicit HomeCheck(const RunEnvironment& environment, const LogsLook* watched_logs = nullptr)
      : environment_(environment), watched_logs_(watched_logs) {}

  CheckReport run() && {
    if (watched_logs_ == nullptr) {
      node_number_from_environment();
    }
    if (home_directory()) {
      configuration();
      if (watched_logs_ != nullptr) {
        (*watched_logs_)(home_, report_);
      } else {
        activity_logs();
      }
      leaderboard();
      lock_file();
      lock_directory();
      file_system();
    }
    display_file();
    form_files();
    return std::move(report_);
  }

 private:
  void node_number_from_environment();
  bool home_directory();
  void configuration();
  void activity_logs();
  void activity_log(const std::string& name, bool of_node, CallSurvey& survey);
  void case_variants(const std::vector<std::string>& logs);
  void leaderboard();
  void lock_file();
  void lock_state(const SystemFile& file);
  void lock_directory();
  void file_system();
  void display_file();
  void form_files();
  // A file that TopBoard writes: the display file or a further form, set by key.
  struct OutputFile {
    std::string_view key;
    std::string what;  // "the display file"
    std::string label;
    const std::string& name;
    bool named_by_configuration;
  };
  void output_file(const OutputFile& output);
  bool display_directory(const OutputFile& output, const std::string& directory);
  // Whether a file that a program probes, then reads, is there to be read; the
  // findings when it is not. missing_effect tells what a run does without it.
  bool probed_file_usable(const SystemFile& file, const std::string& missing_effect,
                          bool missing_is_problem);
  std::string home_shown() const { return shown(home_); }

  const RunEnvironment& environment_;
  const LogsLook* watched_logs_;
  CheckReport report_;
  std::optional<std::string> node_;
  bool node_names_log_ = false;
  std::string home_;
  std::string directory_;  // where the files go: the home directory up to its last separator
  bool directory_writable_ = false;
  EntryStatus home_status_;
  // In a home its group may write: a file there that the group may not write, or
  // that has another group, fails on the nodes that run as other users.
  void shared_use(const SystemFile& file);
  // Temporary files of runs that ended before their rename, beside the file.
  void leftovers(const SystemFile& file, std::chrono::seconds stale_after);
  // Whether the configuration could have been written by another user; then its
  // files outside the home are refused.
  void configuration_writers(const SystemFile& file);
  Options options_ = OptionsBuilder().options();
  float mnp_extra_ = kDefaultMnpExtra;
  std::optional<WritePermit> permit_;  // as a run by root judges
};

// Both early returns leave node_names_log_ false, so that one wrong variable gives one finding
// here and not a second one about a log that cannot be found. The logs of other nodes are still
// checked.
void HomeCheck::node_number_from_environment() {
  const std::optional<std::string>& text = environment_.wcnodeid;
  if (!text || text->empty()) {
    report_.problem("WCNODEID", std::string(text ? "is empty" : "is not set") +
                                    ": both programs stop with " + quoted(node_not_set_stop()) +
                                    "; the BBS sets it to the node number");
    return;
  }
  node_ = node_number(*text);
  std::string note = in_quotes(*text) + " gives node " + shown(*node_);
  if (text->size() > kNodeLength) {
    note += ", its last three characters";
  }
  // For "a/1" the name built from the node would contain a separator and so point into another
  // directory. That is reported here, and no look up with such a name follows.
  if (has_path_separator(*text)) {
    report_.problem("WCNODEID", note + ", which names no activity log for its " +
                                    quoted_separator(*text) + ": FASTMOVE stops with " +
                                    quoted(activity_log_missing_stop(shown(*node_))) +
                                    "; set it to the node number");
    return;
  }
  node_names_log_ = true;
  report_.note("WCNODEID", note + ", whose log is " + activity_log_name(shown(*node_)));
}

bool HomeCheck::home_directory() {
  const std::optional<std::string>& text = environment_.homepath;
  if (!text || text->empty()) {
    report_.problem("HOMEPATH", std::string(text ? "is empty" : "is not set") +
                                    ": the programs look for their files in the current "
                                    "directory, " +
                                    shown(current_directory()) +
                                    "; the BBS sets it to its home directory, ending in " +
                                    quoted_separator(""));
  }
  home_ = text.value_or("");
  directory_ = home_.substr(0, last_component_start(home_));
  if (directory_.size() < home_.size()) {
    Result<EntryStatus> named = entry_status(home_);
    if (named && named->type == EntryType::kDirectory) {
      report_.problem("HOMEPATH", in_quotes(home_) + " names a directory, but does not end with " +
                                      quoted_separator(home_) +
                                      ": the programs put the file names right after it and "
                                      "look for " +
                                      home_shown() + std::string(kConfigFileName) +
                                      "; write HOMEPATH=" + home_shown() + separator_of(home_));
    } else {
      report_.note("HOMEPATH", in_quotes(home_) + " does not end with " + quoted_separator(home_) +
                                   ", so the file names follow it directly: " + home_shown() +
                                   std::string(kConfigFileName));
    }
  }
  const std::string directory_text = directory_.empty() ? current_directory() : directory_;
  Result<EntryStatus> directory = entry_status(directory_);
  if (!directory) {
    report_.problem("HOMEPATH", "the home directory " + shown(directory_text) +
                                    " cannot be looked at: " + directory.error().reason);
    return false;
  }
  if (directory->type != EntryType::kDirectory) {
    const bool missing = directory->type == EntryType::kMissing;
    report_.problem(
        "HOMEPATH",
        "the home directory " + shown(directory_text) + " is " +
            (missing ? "missing" : entry_type_name(directory->type)) +
            ": both programs fail at once (FASTMOVE: " + home_shown() +
            "FASTMOVE.CFG: " + (missing ? missing_directory_reason() : file_on_the_way_reason()) +
            "); set HOMEPATH to the BBS home directory");
    return false;
  }
  if (!directory->readable) {
    report_.problem("HOMEPATH", "the home directory " + shown(directory_text) +
                                    " cannot be read: the programs fail on their files there");
    return false;
  }
  directory_writable_ = directory->writable;
  home_status_ = *directory;
  if (!directory_writable_) {
    report_.problem("HOMEPATH", "the home directory " + shown(directory_text) +
                                    " is not writable (" + directory->write_refusal +
                                    "): FASTMOVE cannot create or replace its files there and "
                                    "fails (TopBoard still runs)");
    return true;
  }
  if (text && !text->empty() && directory_.size() == home_.size()) {
    report_.note("HOMEPATH", in_quotes(home_) + ": the home directory " + shown(directory_text));
  }
  return true;
}

bool HomeCheck::probed_file_usable(const SystemFile& file, const std::string& missing_effect,
                                   bool missing_is_problem) {
  const std::string where = where_found(file);
  const EntryStatus& status = file.status;
  if (status.type == EntryType::kMissing) {
    if (missing_is_problem) {
      report_.problem(file.label, where + " is missing: " + missing_effect);
    } else {
      report_.note(file.label, where + " is missing: " + missing_effect);
    }
    return false;
  }
  if (status.type != EntryType::kRegular) {
    report_.problem(file.label, where + " is " + entry_type_name(status.type) +
                                    ", not a regular file: the programs fail on it (" + where +
                                    ": Not a regular file); remove it");
    return false;
  }
  if (status.size == 0) {
    report_.problem(file.label, where +
                                    " is empty: the programs delete an empty file and go "
                                    "on as if it were missing: " +
                                    missing_effect);
    return false;
  }
  if (!status.readable) {
    report_.problem(file.label, where + ", " + bytes_text(status.size) +
                                    ", cannot be read: the programs fail on it (" +
                                    status.read_refusal +
                                    "); let the user the BBS runs them as read it");
    return false;
  }
  return true;
}

void HomeCheck::configuration() {
  const std::optional<SystemFile> file =
      look_up(config_path(home_), std::string(kConfigFileName), report_);
  // Each program stops in its own words.
  const std::string stops =
      "both programs stop (FASTMOVE: " + quoted(recorder_config_missing_stop(home_shown())) +
      ", TopBoard: " + quoted(bulletin_config_missing_stop(home_shown())) + "); put one there (" +
      example_config_hint() + ")";
  if (!file || !probed_file_usable(*file, stops, true)) {
    return;
  }
  report_.note(file->label, where_found(*file) + ", " + bytes_text(file->status.size));
  ConfigCheck check(file->resolved.substr(last_component_start(file->resolved)), report_);
  // The file read once before, for the classes its SHOWBAUD lines name; a failure
  // is told by the reading below.
  if (const Result<Options> whole = read_config(file->resolved)) {
    check.judge_show_baud_by(whole->speed_classes);
  }
  const Status read = read_pieces(file->resolved, [&check](std::string_view bytes) -> Result<bool> {
    check.feed(bytes);
    return true;
  });
  if (!read) {
    report_.problem(file->label, "cannot be read: " + read.error().reason);
    return;
  }
  check.finish();
  options_ = check.options();
  mnp_extra_ = check.mnp_extra();
  configuration_writers(*file);
}

void HomeCheck::configuration_writers(const SystemFile& file) {
  Result<WritePermit> permit = WritePermit::judge(file.resolved, home_, RunBy::kRoot);
  if (!permit) {
    report_.problem(file.label,
                    "its owners and rights cannot be looked at: " + permit.error().reason);
    return;
  }
  if (const std::optional<ForeignWriter>& writer = permit->foreign_writer()) {
    report_.note(file.label, shown(writer->path) + " " + writer->how +
                                 ", so another user could write the configuration: a run as "
                                 "root writes the files it names only inside the home directory");
  }
  permit_ = std::move(*permit);
}

void HomeCheck::activity_logs() {
  const std::string lead = home_.substr(directory_.size());
  // The node's own log, once, whatever stands at its name.
  std::string node_log;
  bool node_log_usable = false;
  if (node_names_log_) {
    const std::optional<SystemFile> file =
        look_up(home_ + activity_log_name(*node_), activity_log_name(*node_), report_);
    if (file) {
      node_log = file->resolved.substr(directory_.size());
      node_log_usable =
          probed_file_usable(*file,
                             "FASTMOVE stops (" + quoted(activity_log_missing_stop(shown(*node_))) +
                                 ") and records nothing",
                             true);
    }
  }
  Result<std::vector<std::string>> names = directory_names(directory_);
  if (!names) {
    report_.problem("HOMEPATH", "the home directory cannot be listed: " + names.error().reason);
    return;
  }
  std::vector<std::string> logs;
  std::copy_if(names->begin(), names->end(), std::back_inserter(logs),
               [&](const std::string& name) {
                 return is_log_name(name, lead) && (name != node_log || node_log_usable);
               });
  if (node_log_usable && std::find(logs.begin(), logs.end(), node_log) == logs.end()) {
    logs.push_back(node_log);
  }
  std::sort(logs.begin(), logs.end());
  CallSurvey survey(options_, mnp_extra_);
  for (const std::string& name : logs) {
    activity_log(name, name == node_log, survey);
  }
  case_variants(logs);
  survey.describe(std::string(kSurveyLabel), report_);
}

void HomeCheck::case_variants(const std::vector<std::string>& logs) {
  note_case_pairs(logs, report_);
}

void HomeCheck::activity_log(const std::string& name, bool of_node, CallSurvey& survey) {
  const std::optional<SystemFile> file = look_up(directory_ + name, name, report_);
  if (!file) {
    return;
  }
  // The node's own log has been found usable already; another node's log is read
  // by the recorder of that node.
  if (!of_node &&
      !probed_file_usable(*file, "FASTMOVE on its node stops and records nothing", false)) {
    return;
  }
  LogScan scan;
  const Status read = read_pieces(file->resolved, [&scan](std::string_view bytes) -> Result<bool> {
    scan.feed(bytes);
    return true;
  });
  if (!read) {
    report_.problem(name, "cannot be read: " + read.error().reason);
    return;
  }
  describe_log(scan.finish(), name,
               where_found(*file) + (of_node ? ", the log of node " + shown(*node_) : ""), report_);
  if (const Status surveyed = survey_log(file->resolved, survey); !surveyed) {
    report_.problem(name, "cannot be read: " + surveyed.error().reason);
  }
}

void HomeCheck::leaderboard() {
  const std::optional<SystemFile> file =
      look_up(leaderboard_path(home_), std::string(kLeaderboardFileName), report_);
  if (!file ||
      !probed_file_usable(*file,
                          "FASTMOVE creates it with the first call it records; TopBoard stops "
                          "until then (" +
                              quoted(leaderboard_missing_stop(home_shown())) + ")",
                          false)) {
    return;
  }
  report_.note(file->label, where_found(*file) + ", " + bytes_text(file->status.size));
  if (!file->status.writable) {
    report_.problem(file->label, "cannot be written: FASTMOVE fails on it (" + where_found(*file) +
                                     ": " + file->status.write_refusal +
                                     "); TopBoard still reads it");
  }
  shared_use(*file);
  leftovers(*file, kStaleLeaderboardTemporary);
  Result<std::string> bytes = read_head(file->resolved, kFileLength);
  if (!bytes) {
    report_.problem(file->label, "cannot be read: " + bytes.error().reason);
    return;
  }
  check_leaderboard(*bytes, file->status.size, options_.mnp_factor, mnp_extra_,
                    options_.speed_classes, file->label, report_);
}

void HomeCheck::lock_file() {
  const std::optional<SystemFile> file =
      look_up(lock_path(home_), std::string(kLockFileName), report_);
  if (!file) {
    return;
  }
  const std::string where = where_found(*file);
  const EntryStatus& status = file->status;
  if (status.type == EntryType::kMissing) {
    report_.note(
        file->label,
        where + " is missing: FASTMOVE creates it when it first runs" +
            std::string(directory_writable_ ? "" : ", which they cannot in this home directory"));
    return;
  }
  if (status.type != EntryType::kRegular) {
    report_.problem(file->label, where + " is " + entry_type_name(status.type) +
                                     ", not a regular file: both programs fail on it; remove it");
    return;
  }
  if (!status.writable) {
    report_.problem(file->label, where + " cannot be written: FASTMOVE cannot lock it and fails (" +
                                     where + ": " + status.write_refusal +
                                     "); TopBoard still reads");
  }
  shared_use(*file);
  if (status.readable || status.writable) {
    lock_state(*file);
  }
}

void HomeCheck::shared_use(const SystemFile& file) {
  if (!home_status_.group_writable || file.status.type != EntryType::kRegular ||
      (file.status.group_writable && file.status.group == home_status_.group)) {
    return;
  }
  report_.problem(file.label, where_found(file) +
                                  " is not writable by the home directory's group: a node " +
                                  "that runs as another user of the group fails on it (" +
                                  access_denied_reason() + "); " +
                                  "give it the home's group and group write (chgrp, chmod g+w)");
}

void HomeCheck::leftovers(const SystemFile& file, std::chrono::seconds stale_after) {
  Result<std::vector<Leftover>> found = temporary_files(file.resolved);
  // A failed search adds no finding. Leftovers are extra information, and a directory that cannot
  // be looked at is dealt with by other steps.
  if (!found) {
    return;
  }
  // The text knows two limits: whatever is under an hour is called "a minute", and the rest "an
  // hour". A constant with another duration would need its own wording.
  const bool minute = stale_after < std::chrono::hours(1);
  for (const Leftover& leftover : *found) {
    report_.note(file.label, shown(leftover.path) + " is a temporary file of a run that ended " +
                                 "before it was done, " + std::to_string(leftover.age.count()) +
                                 " s old: the next run removes it once it is " +
                                 (minute ? "a minute" : "an hour") + " old");
  }
}

void HomeCheck::lock_state(const SystemFile& file) {
  Result<std::optional<LockFile>> opened = LockFile::open_existing(file.resolved);
  if (!opened || !*opened) {
    report_.problem(file.label, where_found(file) + " cannot be opened: " +
                                    (opened ? std::string("it is gone") : opened.error().reason));
    return;
  }
  LockFile& lock = **opened;
  Result<bool> free = lock.writable() ? lock.try_lock_exclusive() : lock.try_lock_shared();
  if (!free) {
    report_.problem(file.label, where_found(file) + " cannot be locked: " + free.error().reason);
    return;
  }
  if (!*free) {
    report_.note(file.label, where_found(file) +
                                 ", locked right now by another program: a FASTMOVE or FMWATCH "
                                 "at work; if it stays locked, one of them hangs, and FASTMOVE on "
                                 "every node waits for it");
    return;
  }
  lock.unlock();
  report_.note(file.label, where_found(file) + ", not locked right now");
}

// The lock that every machine's writers take beside the lock file: there only
// while one of them holds it.
void HomeCheck::lock_directory() {
  const std::string path = home_ + "FASTMOVE.LKD";
  Result<std::optional<std::string>> record = lock_directory_ops::read_record(path + "/owner");
  if (!entry_exists(path)) {
    return;
  }
  const std::optional<LockOwner> owner =
      record && *record ? parse_owner_record(**record) : std::nullopt;
  report_.note("FASTMOVE.LKD",
               shown(path) + (owner ? " is held right now: " + locked_by_reason(*owner) +
                                          "; a lock of a process that is gone is taken over "
                                          "(another machine's after " +
                                          std::to_string(kStaleLockAge.count()) + " s)"
                                    : " is there without its holder's record: FASTMOVE takes "
                                      "it over once it is " +
                                          std::to_string(kStaleLockAge.count()) + " s old"));
}

// How far the locks reach, and how late this client sees the other machines.
void HomeCheck::file_system() {
  if (!keeps_extended_attributes(directory_)) {
    report_.note("HOMEPATH",
                 "the home directory's file system keeps no access lists or extended "
                 "attributes: FASTMOVE.DAT and the files in the home are replaced with their "
                 "permission bits and group only");
  }
  Result<std::optional<MountFound>> mount = mount_of(directory_);
  if (!mount || !*mount) {
    return;
  }
  const FileSystemKind kind = file_system_kind(**mount);
  if (!kind.network) {
    report_.note("HOMEPATH", "the home directory lies on " + kind.type +
                                 ", a local file system: the locks keep apart every node of "
                                 "this machine");
    return;
  }
  report_.note("HOMEPATH",
               "the home directory lies on " + kind.type + ", " + kind.lock_note +
                   (kind.locks_reach_other_machines
                        ? ""
                        : "; the lock file keeps apart only the nodes of this machine") +
                   "; every writer of FASTMOVE.DAT also holds the lock directory FASTMOVE.LKD, "
                   "which the file server decides, so the nodes of every machine that shares "
                   "the home keep out of each other's way");
  if (!kind.lag_note.empty()) {
    report_.note("HOMEPATH", kind.lag_note +
                                 "; FMWATCH on this machine takes the calls that other machines' "
                                 "nodes log that much later");
  }
}

void HomeCheck::display_file() {
  const std::string& name = options_.display_file;
  if (name.empty()) {
    return;  // the configuration's finding says what TopBoard does then
  }
  output_file(OutputFile{key_name(ConfigKey::kOutput), "the display file",
                         shown(name.substr(last_component_start(name))), name,
                         options_.names_display_file()});
}

// Each further form of the bulletin that a key names, checked as the display file is.
void HomeCheck::form_files() {
  for (std::size_t index = 0; index < kFormCount; ++index) {
    const auto form = static_cast<Form>(index);
    const std::optional<std::string>& name = options_.form_file(form);
    if (!name || name->empty()) {
      continue;  // the configuration's finding says what TopBoard does then
    }
    const std::string_view key = key_name(form_key(form));
    output_file(OutputFile{
        key, "the file " + std::string(key) + " names",
        std::string(key) + " " + shown(name->substr(last_component_start(*name))), *name, true});
  }
}

void HomeCheck::output_file(const OutputFile& output) {
  const std::string& name = output.name;
  const std::string& label = output.label;
  const std::string directory = name.substr(0, last_component_start(name));
  if (permit_ && output.named_by_configuration) {
    Result<bool> refused = permit_->refuses(name);
    if (refused && *refused) {
      report_.problem(label, shown(name) +
                                 " lies outside the home directory: a run as root refuses it, "
                                 "since another user could write FASTMOVE.CFG; put it inside the "
                                 "home, or let only root or the home's owner write FASTMOVE.CFG "
                                 "and the directories that hold it");
      return;
    }
  }
  if (!display_directory(output, directory)) {
    return;
  }
  const std::optional<SystemFile> file = look_up(name, label, report_);
  if (!file) {
    return;
  }
  std::string where = where_found(*file);
  if (directory.empty()) {
    // The current directory comes without its final separator, but for a root ("C:\\", "/").
    std::string current = current_directory();
    if (last_component_start(current) != current.size()) {
      current += separator_of(current);
    }
    where = shown(current) + where + " (in the directory TopBoard runs in)";
  }
  const EntryStatus& status = file->status;
  if (status.type == EntryType::kMissing) {
    report_.note(label, where + " is missing: TopBoard creates it");
  } else if (status.type != EntryType::kRegular) {
    report_.problem(label, where + " is " + entry_type_name(status.type) +
                               ", not a regular file: TopBoard fails on it; remove it or set " +
                               std::string(output.key) + " to another name");
  } else if (!status.writable) {
    report_.problem(label, where + " cannot be written: TopBoard fails on it (" +
                               status.write_refusal + "); let the user TopBoard runs as write it");
  } else {
    report_.note(label, where + ", " + bytes_text(status.size) + ", which TopBoard replaces");
  }
  leftovers(*file, kStaleDisplayTemporary);
}

bool HomeCheck::display_directory(const OutputFile& output, const std::string& directory) {
  const std::string& label = output.label;
  // A name without a directory goes into the directory TopBoard runs in.
  const std::string shown_directory = directory.empty()
                                          ? "the current directory " + shown(current_directory())
                                          : "its directory " + shown(directory);
  Result<EntryStatus> status = entry_status(directory);
  if (!status) {
    report_.problem(label, shown_directory + " cannot be looked at: " + status.error().reason);
    return false;
  }
  if (status->type != EntryType::kDirectory) {
    const bool missing = status->type == EntryType::kMissing;
    report_.problem(label, shown_directory + " is " +
                               (missing ? std::string("missing") : entry_type_name(status->type)) +
                               ": TopBoard fails on " + std::string(output.what) + " (" +
                               shown(output.name) + ": " +
                               (missing ? missing_directory_reason() : file_on_the_way_reason()) +
                               "); create the directory, or set " + std::string(output.key) +
                               " to a file in one that exists");
    return false;
  }
  if (!status->writable) {
    report_.problem(label, shown_directory + " is not writable (" + status->write_refusal +
                               "): TopBoard cannot write " + std::string(output.what) + " there");
    return false;
  }
  return true;
}

}  // namespace

// The BBS sees names without regard to case, so two logs of one node are a live
// log and a leftover copy.
void note_case_pairs(const std::vector<std::string>& names, CheckReport& report) {
  for (std::size_t first = 0; first < names.size(); ++first) {
    for (std::size_t other = first + 1; other < names.size(); ++other) {
      if (names_match(names[first], names[other])) {
        report.problem(names[first], names[first] + " and " + names[other] +
                                         " are both logs of one node: FASTMOVE reads the one "
                                         "named exactly as it looks for it, FMWATCH the one that "
                                         "changes; remove the one the BBS no longer writes");
      }
    }
  }
}

CheckReport check_watched_home(const RunEnvironment& environment, const LogsLook& logs) {
  return HomeCheck(environment, &logs).run();
}

CheckReport check_home(const RunEnvironment& environment) {
  return HomeCheck(environment).run();
}

}  // namespace fm
