#include "leaderboard.h"

#include <string_view>
#include <utility>

#include "bbs/file_name.h"
#include "run/run_context.h"

namespace fm {
namespace {

std::size_t index_of(SpeedClass speed_class) {
  return static_cast<std::size_t>(speed_class.number() - 1);
}

std::array<WorkTable, kSpeedClassCount> tables_of(const AllEntries& entries) {
  return [&]<std::size_t... Class>(std::index_sequence<Class...>) {
    return std::array<WorkTable, kSpeedClassCount>{WorkTable(entries[Class])...};
  }
  (std::make_index_sequence<kSpeedClassCount>());
}

}  // namespace

Leaderboard::Leaderboard(std::string home, Clock::duration hold_limit)
    : home_(std::move(home)), hold_limit_(hold_limit) {}

Leaderboard::~Leaderboard() {
  if (hold_) {
    unlock();
  }
}

Result<WorkTable*> Leaderboard::table_to_merge(SpeedClass speed_class) {
  if (!hold_) {
    TRY(begin());
  }
  hold_->merged[index_of(speed_class)] = true;
  return &hold_->tables[index_of(speed_class)];
}

Result<std::size_t> Leaderboard::merge(Console& console, const Call& call, float mnp_factor) {
  const SpeedClass speed_class = call.speed_class;
  WorkTable* table = TRY(table_to_merge(speed_class));
  keep(speed_class, call, mnp_factor);
  return merge_call(console, *table, call, mnp_factor);
}

Status Leaderboard::begin() {
  TRY(lock());
  Result<Hold> loaded = load(leaderboard_path(home_));
  if (!loaded) {
    unlock();
    return loaded.error();
  }
  hold_.emplace(std::move(loaded).value());
  return ok_status();
}

// The lock file first: the nodes of this machine wait for each other there, and
// only one of them at a time asks the server. Between tries neither lock is held,
// so that the wait's bound and a stop end the wait for both.
Status Leaderboard::lock() {
  if (!lock_) {
    lock_.emplace(TRY(LockFile::open(home_)));
    lock_->set_wait(lock_wait_);
    lock_directory_.emplace(home_);
  }
  bool directory_in_the_way = false;
  const auto attempt = [&]() -> Result<bool> {
    directory_in_the_way = false;
    if (!TRY(lock_->try_lock_exclusive())) {
      return false;
    }
    Result<bool> taken = lock_directory_->try_take();
    if (taken && *taken) {
      return true;
    }
    lock_->unlock();
    directory_in_the_way = true;
    return taken;
  };
  if (TRY(wait_for_lock(lock_wait_, lock_->path(), attempt))) {
    return ok_status();
  }
  if (directory_in_the_way && lock_directory_->last_owner()) {
    return SysError{lock_directory_->path(), locked_by_reason(*lock_directory_->last_owner())};
  }
  return SysError{lock_->path(), still_locked_reason(lock_wait_.limit)};
}

void Leaderboard::unlock() {
  lock_directory_->release();
  lock_->unlock();
}

Result<bool> Leaderboard::locks_still_held() {
  return TRY(lock_->still_named()) && TRY(lock_directory_->still_ours());
}

// Probes, opens (creating a missing file with blank records) and reads the whole file.
Result<Leaderboard::Hold> Leaderboard::load(const std::string& exact_path) {
  const Clock::time_point locked_at = Clock::now();
  const std::string path = TRY(resolve_path(exact_path));
  const bool present = TRY(probe_deleting_empty(path));
  LeaderboardFile file = TRY(LeaderboardFile::open_update(path));
  if (!present) {
    TRY(file.create());
  }
  const AllEntries entries = TRY(file.load_all());
  return Hold{std::move(file), tables_of(entries), {}, locked_at};
}

Status Leaderboard::end() {
  if (!hold_) {
    return ok_status();
  }
  Status written = write_back();
  hold_.reset();
  forget_held_calls();
  unlock();
  return written;
}

Status Leaderboard::end_if_past_limit() {
  if (hold_ && Clock::now() - hold_->locked_at >= hold_limit_) {
    return end();
  }
  return ok_status();
}

// A lock file that is deleted again and again (a cleanup script in a loop) could
// keep a holder relocking for ever: after a few rounds the lock counts as it is.
// What keeps the calls then is the leaderboard itself: a file that another writer
// replaced since it was loaded is not replaced but loaded and merged again, and
// each such round means that another writer's write went through.
Status Leaderboard::write_back() {
  constexpr int kRelocks = 3;
  constexpr int kRounds = 100;
  int relocks = 0;
  for (int round = 0; round < kRounds; ++round) {
    if (relocks < kRelocks && !TRY(locks_still_held())) {
      ++relocks;
      TRY(merge_again_under_new_lock());
      continue;
    }
    TRY(write_classes(*hold_));
    if (TRY(hold_->file.close_if_unchanged(lock_wait_))) {
      replaced_file_ = replaced_file_ || hold_->file.replaced();
      return ok_status();
    }
    TRY(merge_again_under_new_lock());
  }
  return SysError{hold_->file.path(), "Replaced by other processes again and again"};
}

Status Leaderboard::merge_again_under_new_lock() {
  unlock();
  TRY(lock());
  Hold fresh = TRY(load(leaderboard_path(home_)));
  fresh.locked_at = hold_->locked_at;
  merge_held_calls_again(fresh.tables);
  fresh.merged = hold_->merged;
  *hold_ = std::move(fresh);
  return ok_status();
}

// Only the walk's text is copied: the strings keep their room from hold to hold.
void Leaderboard::keep(SpeedClass speed_class, const Call& call, float mnp_factor) {
  held_calls_.push_back(HeldCall{speed_class, mnp_factor, call.connect_speed, call.mnp_flag,
                                 static_cast<std::uint32_t>(call.caller_name.size()),
                                 static_cast<std::uint32_t>(call.speed_text.size()),
                                 static_cast<std::uint32_t>(call.downloads.size())});
  held_text_ += call.caller_name;
  held_text_ += call.speed_text;
  for (const std::string& download : call.downloads) {
    held_text_ += download;
    held_download_sizes_.push_back(static_cast<std::uint32_t>(download.size()));
  }
}

void Leaderboard::forget_held_calls() {
  held_calls_.clear();
  held_text_.clear();
  held_download_sizes_.clear();
}

// Each kept call made a call again, in the order the calls were merged.
void Leaderboard::merge_held_calls_again(std::array<WorkTable, kSpeedClassCount>& tables) const {
  std::string_view text = held_text_;
  const auto take_text = [&text](std::uint32_t size) {
    const std::string_view taken = text.substr(0, size);
    text.remove_prefix(size);
    return taken;
  };
  std::size_t download_index = 0;
  Call call;
  for (const HeldCall& held : held_calls_) {
    call.caller_name = take_text(held.name_size);
    call.speed_text = take_text(held.speed_text_size);
    call.connect_speed = held.connect_speed;
    call.mnp_flag = held.mnp_flag;
    call.downloads.resize(held.download_count);
    for (std::string& download : call.downloads) {
      download = take_text(held_download_sizes_[download_index++]);
    }
    merge_again(tables[index_of(held.speed_class)], call, held.mnp_factor);
  }
}

Status Leaderboard::write_classes(Hold& hold) {
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    const SpeedClass speed_class(number);
    if (hold.merged[index_of(speed_class)]) {
      TRY(hold.file.write_class(speed_class, hold.tables[index_of(speed_class)].class_entries()));
    }
  }
  return ok_status();
}

}  // namespace fm
