#pragma once

// The lock that the file server itself decides, for nodes on several machines
// that share one home. Byte-range locks of many network clients reach only the
// machine that takes them, so every writer of the leaderboard also holds this
// one: home + "FASTMOVE.LKD", a directory holding its holder's owner record
// ("owner": machine, boot, process, start, and a token of its own). A writer makes
// the directory with its record under a name of its own and moves it to the
// lock's name: the server refuses to move a directory over one that holds a file,
// so of two writers only one succeeds, whatever the clients cache, and the name
// never stands for a lock without its record.
//
// A lock left behind by a process that died is taken over: at once when the
// record names a process of this machine that is gone, else once the record is
// older than kStaleLockAge by the server's own file times (the clocks of the
// machines may differ). Taking over is done under a second lock of the same
// kind beside it ("FASTMOVE.LKD.breaking"), so that of two takers only one moves
// the stale lock away; the holder asks before it replaces the leaderboard
// whether the record is still its own. A lock is given up by moving it away:
// to "FASTMOVE.LKD.spare", which the next holder takes for its own directory, or
// where a spare stands already, under a name of the holder's own, then emptied.

#include <chrono>
#include <optional>
#include <string>

#include "run/result.h"

namespace fm {

// How old a lock of another machine must be before it is taken over: far beyond
// the longest hold (milliseconds, a network file system's round trips included)
// and well inside the wait for the lock (kLockWaitLimit).
inline constexpr std::chrono::seconds kStaleLockAge{10};

// Who holds the lock: the machine (its name), the boot of its system (so that a
// process number of an earlier boot, or of another process namespace, is not taken
// for this one's), the process and its start; the token tells two holds apart.
struct LockOwner {
  std::string machine;
  std::string boot;
  long process = 0;
  std::string start;
  std::string token;
  friend bool operator==(const LockOwner&, const LockOwner&) = default;
};

// The record's text, and the owner read back from it (none: not a record).
std::string owner_record(const LockOwner& owner);
std::optional<LockOwner> parse_owner_record(std::string_view text);
// "Locked by process 4711 on bbs-node2": why a wait ended, when the lock that
// kept it waiting was another machine's.
std::string locked_by_reason(const LockOwner& owner);

// The platform's part: who this process is, and whether a process of this
// machine that a record names is gone (its number free, or taken by a process
// started later).
LockOwner this_process_owner();
bool local_process_gone(const LockOwner& owner);
// Whether owner is a process of the machine and boot this one runs on.
bool same_machine(const LockOwner& owner, const LockOwner& self);

class LockDirectory {
 public:
  explicit LockDirectory(const std::string& home);
  LockDirectory(const LockDirectory&) = delete;
  LockDirectory& operator=(const LockDirectory&) = delete;
  // Gives up a lock still held, and removes what a try left prepared.
  ~LockDirectory();

  // One try for the lock, never waiting: true when it is held, by now or from
  // before; false while another holds it. A lock found stale is taken over.
  Result<bool> try_take();
  // Whether the owner record is still this hold's own: a holder judged stale by
  // another machine has lost the lock.
  Result<bool> still_ours() const;
  // Gives the lock up when it is still this hold's own; one taken over is left
  // to its new holder.
  void release();

  // The owner seen at the last try that found the lock taken, for the reason a
  // wait that ends without the lock gives.
  const std::optional<LockOwner>& last_owner() const { return last_owner_; }
  const std::string& path() const { return path_; }

 private:
  // The record read, its text as read (none: no record), and its owner.
  struct Seen {
    std::optional<std::string> text;
    std::optional<LockOwner> owner;
  };
  Result<Seen> read_owner() const;
  // This process's directory and record moved to name: false when it is taken.
  Result<bool> place_own(const std::string& name);
  // This process's directory with its record, under its own name.
  Status prepare();
  // Under "breaking": the lock moved away and this process's put in its place
  // when the one seen is still there and is stale (at once: its process is gone).
  Result<bool> take_over(const Seen& seen, bool at_once);
  Result<bool> take_over_under_breaking(const Seen& seen, bool at_once,
                                        std::int64_t seen_modified_ns);
  Status clear_dead_takers_breaking();
  void remove_lock_entry(const std::string& path) const;

  std::string path_;
  std::string owner_path_;
  std::string breaking_path_;
  std::string prepared_path_;  // this process's directory before it is moved into place
  std::string spare_path_;     // a directory given up, for the next holder to reuse
  bool prepared_ = false;
  LockOwner self_;
  std::string record_;
  bool held_ = false;
  std::optional<LockOwner> last_owner_;
  // When this process next asks whether a taken lock is stale, and since when it
  // has seen a "breaking" left by a taker that may have died.
  std::chrono::steady_clock::time_point next_judgement_{};
  std::optional<std::chrono::steady_clock::time_point> breaking_seen_since_;
};

// The platform's primitives on the lock directory, each one system call or two.
namespace lock_directory_ops {
// Makes the directory: true when made, false when the name is taken.
Result<bool> make(const std::string& path);
// Gives a directory just made the group and rights of the directory that holds it.
void fit_directory(const std::string& path);
// Removes an empty directory: false when it is not empty; a missing one counts.
Result<bool> remove_empty(const std::string& path);
// Gives a directory another name, which must be free.
Status rename_directory(const std::string& from, const std::string& to);
// Moves a directory to a name that the server decides is free (none there, or an
// empty directory): false when a directory with entries stands there.
Result<bool> move_into_place(const std::string& from, const std::string& to);
// The name holds a directory itself, no link and no file: else a failure.
Status require_directory(const std::string& path);
// Creates the file with text, exclusively: false when the name is taken.
Result<bool> create_record(const std::string& path, const std::string& text);
// The file's text (its first bytes), none when missing.
Result<std::optional<std::string>> read_record(const std::string& path);
// The modification time the server gives the entry, nanoseconds; none when missing.
Result<std::optional<std::int64_t>> modified_ns(const std::string& path);
}  // namespace lock_directory_ops

}  // namespace fm
