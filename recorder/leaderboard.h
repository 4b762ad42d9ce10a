#pragma once

// The leaderboard as one run of the recorder holds it. A hold begins when a call
// block needs a class: the exclusive lock taken, the file probed (created with
// blank records when missing) and read whole. The classes are merged in memory,
// and the merged ones written back when the hold ends. Nothing else writes the
// file meanwhile, so blocks merged under one hold end with the same file bytes as
// blocks merged one hold each.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "call.h"
#include "console/console.h"

#include "bbs/leaderboard_file.h"
#include "bbs/speed_class.h"
#include "leaderboard_merge.h"
#include "platform/lock.h"
#include "platform/lock_directory.h"
#include "run/result.h"

namespace fm {

class Leaderboard {
 public:
  using Clock = std::chrono::steady_clock;

  // hold_limit: how long end_if_past_limit lets a hold last.
  Leaderboard(std::string home, Clock::duration hold_limit);
  Leaderboard(const Leaderboard&) = delete;
  Leaderboard& operator=(const Leaderboard&) = delete;
  // A hold that did not end (an error path) only gives up the lock.
  ~Leaderboard();

  // How a wait for the lock may end: its bound, and a stop (FMWATCH's signals).
  void set_lock_wait(LockWait wait) { lock_wait_ = std::move(wait); }

  // The class to merge a call block into, from the hold, begun when none is in
  // progress; the class is written back when the hold ends, even unchanged.
  Result<WorkTable*> table_to_merge(SpeedClass speed_class);
  // Merges the call into its class as merge_call does, printing included; the call
  // is kept until the hold ends, to be merged again should the lock turn out to
  // have been lost (the lock file deleted or replaced under the hold). Returns how
  // many of the class's entries are the call's own.
  Result<std::size_t> merge(Console& console, const Call& call, float mnp_factor);

  // Ends the hold, if one is in progress: each merged class written once, the file
  // closed and the lock given up.
  Status end();
  // The same once the hold has lasted its limit.
  Status end_if_past_limit();
  // Whether a hold that ended replaced the file with other bytes.
  bool replaced_file() const { return replaced_file_; }

 private:
  // A call merged in the hold, for merging again: its texts (caller name, speed
  // text, download lines) lie one after another in held_text_, the lengths of its
  // download lines in held_download_sizes_, both in the order the calls were kept.
  struct HeldCall {
    SpeedClass speed_class;
    float mnp_factor = 0;
    float connect_speed = 0;
    MnpFlag mnp_flag;
    std::uint32_t name_size = 0;
    std::uint32_t speed_text_size = 0;
    std::uint32_t download_count = 0;
  };
  struct Hold {
    LeaderboardFile file;
    // Held as work tables, so the values of their entries are worked out once a hold.
    std::array<WorkTable, kSpeedClassCount> tables;
    std::array<bool, kSpeedClassCount> merged{};
    Clock::time_point locked_at;
  };

  // The exclusive lock taken, then the file loaded; a failure gives the lock up.
  Status begin();
  // Both locks, as one wait bounds them: the lock file's (this machine's nodes)
  // and the lock directory (every machine's); then their release.
  Status lock();
  void unlock();
  // Whether both locks are still this hold's: the lock file still the one the
  // name holds, the lock directory's owner record still this process's.
  Result<bool> locks_still_held();
  static Result<Hold> load(const std::string& path);
  // Each merged class written once, then the file closed. When the lock file is no
  // longer the one the name holds, or the leaderboard was replaced by another
  // writer since it was loaded, the lock is taken on what the name holds now, the
  // file loaded again and the calls merged again.
  Status write_back();
  static Status write_classes(Hold& hold);
  Status merge_again_under_new_lock();
  void keep(SpeedClass speed_class, const Call& call, float mnp_factor);
  void forget_held_calls();
  void merge_held_calls_again(std::array<WorkTable, kSpeedClassCount>& tables) const;

  std::string home_;
  Clock::duration hold_limit_;
  // Opened once: closing any descriptor of it could drop a process's record lock.
  std::optional<LockFile> lock_;
  std::optional<LockDirectory> lock_directory_;
  LockWait lock_wait_;
  std::optional<Hold> hold_;
  // The calls merged in the hold in progress. The storage stays from hold to hold,
  // so that keeping a call copies its text into room that is there already:
  // whole-log mode keeps every call it merges.
  std::vector<HeldCall> held_calls_;
  std::string held_text_;
  std::vector<std::uint32_t> held_download_sizes_;
  bool replaced_file_ = false;
};

}  // namespace fm
