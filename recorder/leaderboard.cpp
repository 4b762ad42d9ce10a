#include "leaderboard.h"

#include <span>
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
    lock_->unlock();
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
  // The printing may end the hold: the table is done with before it.
  return merge_call(console, *table, call, mnp_factor);
}

Status Leaderboard::begin() {
  if (!lock_) {
    lock_.emplace(TRY(LockFile::open(home_)));
    lock_->set_wait(lock_wait_);
  }
  TRY(lock_->lock_exclusive());
  Result<Hold> loaded = load(leaderboard_path(home_));
  if (!loaded) {
    lock_->unlock();
    return loaded.error();
  }
  hold_.emplace(std::move(loaded).value());
  return ok_status();
}

// Probes, opens (creating a missing file with blank records) and reads the whole file.
Result<Leaderboard::Hold> Leaderboard::load(const std::string& exact_path) {
  const Clock::time_point locked_at = Clock::now();
  const std::string path = TRY(resolve_path(exact_path));
  const bool present = TRY(probe(path));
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
  held_count_ = 0;
  lock_->unlock();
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
    if (relocks < kRelocks && !TRY(lock_->still_named())) {
      ++relocks;
      TRY(merge_again_under_new_lock());
      continue;
    }
    TRY(write_classes(*hold_));
    if (TRY(hold_->file.close_if_unchanged(lock_wait_))) {
      return ok_status();
    }
    TRY(merge_again_under_new_lock());
  }
  return SysError{hold_->file.path(), "Replaced by other processes again and again"};
}

Status Leaderboard::merge_again_under_new_lock() {
  lock_->unlock();
  TRY(lock_->lock_exclusive());
  Hold fresh = TRY(load(leaderboard_path(home_)));
  fresh.locked_at = hold_->locked_at;
  for (const MergedCall& merged : std::span(held_calls_).first(held_count_)) {
    const std::size_t index = index_of(merged.speed_class);
    merge_again(fresh.tables[index], merged.call, merged.mnp_factor);
  }
  fresh.merged = hold_->merged;
  *hold_ = std::move(fresh);
  return ok_status();
}

void Leaderboard::keep(SpeedClass speed_class, const Call& call, float mnp_factor) {
  if (held_count_ == held_calls_.size()) {
    held_calls_.push_back(MergedCall{speed_class, call, mnp_factor});
  } else {
    MergedCall& slot = held_calls_[held_count_];
    slot.speed_class = speed_class;
    slot.call = call;
    slot.mnp_factor = mnp_factor;
  }
  ++held_count_;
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
