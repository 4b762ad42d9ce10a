// The lock directory as every system takes it; the platform files hold the
// system calls and who this process is.

#include "platform/lock_directory.h"

#include <charconv>
#include <random>

#include "platform/directory.h"
#include "platform/file.h"

namespace fm {
namespace {

namespace ops = lock_directory_ops;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kRecordHead = "FASTMOVE lock\n";
// How often a waiter asks whether a taken lock is stale: each question moves a
// directory into place beside the lock and away again, round trips to the server.
constexpr std::chrono::milliseconds kJudgementPause{500};

std::string random_token() {
  std::random_device source;
  std::uniform_int_distribution<int> digit(0, 15);
  std::string token;
  for (int i = 0; i < 16; ++i) {
    token += "0123456789abcdef"[digit(source)];
  }
  return token;
}

// A value of the record: no line end in it, so that it stays one line.
std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') {
      c = '?';
    }
  }
  return text;
}

std::optional<std::string_view> value_after(std::string_view line, std::string_view key) {
  if (line.substr(0, key.size()) != key || line.size() <= key.size() || line[key.size()] != ' ') {
    return std::nullopt;
  }
  return line.substr(key.size() + 1);
}

}  // namespace

std::string owner_record(const LockOwner& owner) {
  return std::string(kRecordHead) + "machine " + one_line(owner.machine) + "\nboot " +
         one_line(owner.boot) + "\nprocess " + std::to_string(owner.process) + "\nstarted " +
         one_line(owner.start) + "\ntoken " + one_line(owner.token) + "\n";
}

std::optional<LockOwner> parse_owner_record(std::string_view text) {
  if (text.substr(0, kRecordHead.size()) != kRecordHead) {
    return std::nullopt;
  }
  text.remove_prefix(kRecordHead.size());
  LockOwner owner;
  bool has_process = false;
  bool has_token = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      return std::nullopt;  // cut short: not the whole record
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (auto value = value_after(line, "machine")) {
      owner.machine = std::string(*value);
    } else if (auto boot = value_after(line, "boot")) {
      owner.boot = std::string(*boot);
    } else if (auto process = value_after(line, "process")) {
      long number = 0;
      const auto [rest, error] =
          std::from_chars(process->data(), process->data() + process->size(), number);
      if (error != std::errc() || rest != process->data() + process->size() || number <= 0) {
        return std::nullopt;
      }
      owner.process = number;
      has_process = true;
    } else if (auto start = value_after(line, "started")) {
      owner.start = std::string(*start);
    } else if (auto token = value_after(line, "token")) {
      owner.token = std::string(*token);
      has_token = !owner.token.empty();
    }
  }
  if (!has_process || !has_token) {
    return std::nullopt;
  }
  return owner;
}

std::string locked_by_reason(const LockOwner& owner) {
  return "Locked by process " + std::to_string(owner.process) + " on " + owner.machine;
}

bool same_machine(const LockOwner& owner, const LockOwner& self) {
  return owner.machine == self.machine && owner.boot == self.boot;
}

LockDirectory::LockDirectory(const std::string& home)
    : path_(home + "FASTMOVE.LKD"),
      owner_path_(path_ + "/owner"),
      breaking_path_(path_ + ".breaking"),
      self_(this_process_owner()) {
  self_.token = random_token();
  record_ = owner_record(self_);
  prepared_path_ = path_ + ".new-" + self_.token;
  spare_path_ = path_ + ".spare";
}

// A release that fails for want of memory leaves the lock to be taken over as a
// dead process's: a destructor must not throw.
LockDirectory::~LockDirectory() {
  try {
    release();
    if (prepared_) {
      remove_lock_entry(prepared_path_);
    }
  } catch (...) {  // NOLINT(bugprone-empty-catch)
  }
}

Result<LockDirectory::Seen> LockDirectory::read_owner() const {
  Seen seen;
  seen.text = TRY(ops::read_record(owner_path_));
  if (seen.text) {
    seen.owner = parse_owner_record(*seen.text);
  }
  return seen;
}

// The directory with this process's record is made under a name of its own, then
// moved to the lock's name, which the server refuses while a directory with a
// record stands there. The move is decided by the server even where this client
// still remembers a name that another machine has removed.
Result<bool> LockDirectory::place_own(const std::string& name) {
  if (!prepared_) {
    TRY(prepare());
  }
  const bool placed = TRY(ops::move_into_place(prepared_path_, name));
  prepared_ = !placed;
  return placed;
}

// The directory a holder gave up last, when there is one, is taken over and its
// record made anew: a rename and a new file cost a disk far less than making and
// removing a directory on every hold.
// A spare that is no directory of its own (a link another user put there) is
// removed, never written through. The spare may be another node user's
// directory, so the record found in it (which could be a hard link to some other
// file) is removed, and the new one created exclusively, never written over.
Status LockDirectory::prepare() {
  bool reused = TRY(ops::move_into_place(spare_path_, prepared_path_));
  if (reused && !ops::require_directory(prepared_path_)) {
    static_cast<void>(remove_file_if_present(prepared_path_));
    reused = false;
  }
  if (reused && entry_exists(prepared_path_)) {
    const std::string record_path = prepared_path_ + "/owner";
    if (remove_file_if_present(record_path)) {
      Result<bool> recorded = ops::create_record(record_path, record_);
      if (recorded && *recorded) {
        prepared_ = true;
        return ok_status();
      }
    }
    // A spare that this user may not write in (another user's) is put aside.
    static_cast<void>(ops::rename_directory(prepared_path_, prepared_path_ + ".unusable"));
  }
  if (TRY(ops::make(prepared_path_))) {
    ops::fit_directory(prepared_path_);
  }
  static_cast<void>(TRY(ops::create_record(prepared_path_ + "/owner", record_)));
  prepared_ = true;
  return ok_status();
}

Result<bool> LockDirectory::try_take() {
  if (held_) {
    return true;
  }
  if (TRY(place_own(path_))) {
    held_ = true;
    return true;
  }
  TRY(ops::require_directory(path_));
  const Seen seen = TRY(read_owner());
  if (seen.owner) {
    last_owner_ = seen.owner;
    if (same_machine(*seen.owner, self_) && local_process_gone(*seen.owner)) {
      return take_over(seen, true);
    }
  }
  const Clock::time_point now = Clock::now();
  if (now < next_judgement_) {
    return false;
  }
  next_judgement_ = now + kJudgementPause;
  return take_over(seen, false);
}

Result<bool> LockDirectory::take_over(const Seen& seen, bool at_once) {
  // A directory without a record of ours (made by hand, or left half emptied) is
  // judged by its own time.
  const std::optional<std::int64_t> seen_modified =
      TRY(ops::modified_ns(seen.text ? owner_path_ : path_));
  if (!seen_modified) {
    return false;  // released meanwhile
  }
  if (!TRY(place_own(breaking_path_))) {
    TRY(clear_dead_takers_breaking());
    return false;
  }
  breaking_seen_since_.reset();
  Result<bool> taken = take_over_under_breaking(seen, at_once, *seen_modified);
  remove_lock_entry(breaking_path_);
  return taken;
}

// Another taker is at it. One that died there would keep the lock for ever: its
// "breaking" is removed at once when its record names a process of this machine
// that is gone, else once it has been seen for a stale lock's age.
Status LockDirectory::clear_dead_takers_breaking() {
  const std::optional<std::string> text = TRY(ops::read_record(breaking_path_ + "/owner"));
  const std::optional<LockOwner> taker = text ? parse_owner_record(*text) : std::nullopt;
  const Clock::time_point now = Clock::now();
  if (!breaking_seen_since_) {
    breaking_seen_since_ = now;
  }
  if ((taker && same_machine(*taker, self_) && local_process_gone(*taker)) ||
      now - *breaking_seen_since_ >= kStaleLockAge) {
    remove_lock_entry(breaking_path_);
    breaking_seen_since_.reset();
  }
  return ok_status();
}

// Only one taker holds "breaking", and a stale holder does nothing more, so the
// lock found again here stays as it is until this taker moves it away.
Result<bool> LockDirectory::take_over_under_breaking(const Seen& seen, bool at_once,
                                                     std::int64_t seen_modified_ns) {
  const Seen again = TRY(read_owner());
  if (again.text != seen.text) {
    return false;
  }
  if (!at_once) {
    // The server's time now: that of the record it has just written for "breaking".
    const std::optional<std::int64_t> server_now = TRY(ops::modified_ns(breaking_path_ + "/owner"));
    const auto age =
        std::chrono::nanoseconds(server_now.value_or(seen_modified_ns) - seen_modified_ns);
    if (age < kStaleLockAge) {
      return false;
    }
  }
  remove_lock_entry(path_);
  held_ = TRY(place_own(path_));
  return held_;
}

Result<bool> LockDirectory::still_ours() const {
  if (!held_) {
    return false;
  }
  const std::optional<std::string> text = TRY(ops::read_record(owner_path_));
  return text == record_;
}

void LockDirectory::release() {
  if (!held_) {
    return;
  }
  Result<bool> ours = still_ours();
  held_ = false;
  if (ours && *ours) {
    remove_lock_entry(path_);
  }
}

// Moved away in one step: kept as the spare for the next hold, or, when there is
// one already, emptied. A removal cut short leaves nothing at the name, where the
// others would have to judge it by its age.
void LockDirectory::remove_lock_entry(const std::string& path) const {
  Result<bool> spared = ops::move_into_place(path, spare_path_);
  if (!spared || *spared) {
    return;
  }
  const std::string gone = path + ".gone-" + self_.token;
  if (!ops::rename_directory(path, gone)) {
    return;
  }
  static_cast<void>(remove_file_if_present(gone + "/owner"));
  static_cast<void>(ops::remove_empty(gone));
}

}  // namespace fm
