/*
 * Runs one batch against the leaderboard file: begin takes the lock and loads every class, callers
 * merge into the tables handed out, and end writes the flagged classes back. The lock spans
 * everything from the read to the close. One pointer tracks it, null once the lock is given up or
 * moved away, so end and the destructor can both release through it.
 */
#include "leaderboard_session.h"

#include <utility>

#include "run_context.h"

namespace fm {
namespace {

// Probes, opens (creating a missing file with blank records) and reads the whole file.
Result<std::pair<LeaderboardFile, AllEntries>> open_and_load(const std::string& path) {
  Result<bool> present = probe(path);
  if (!present) {
    return present.error();
  }
  Result<LeaderboardFile> file = LeaderboardFile::open_update(path);
  if (!file) {
    return file.error();
  }
  // The tests count an empty file as not present too, so it also gets its blank records before
  // load_all reads them.
  if (!*present) {
    if (Status created = file->create(); !created) {
      return created.error();
    }
  }
  Result<AllEntries> entries = file->load_all();
  if (!entries) {
    return entries.error();
  }
  return std::pair(std::move(file).value(), std::move(entries).value());
}

std::array<WorkTable, kSpeedClassCount> tables_of(const AllEntries& entries) {
  return [&]<std::size_t... Class>(std::index_sequence<Class...>) {
    return std::array<WorkTable, kSpeedClassCount>{WorkTable(entries[Class])...};
  }
  (std::make_index_sequence<kSpeedClassCount>());
}

}  // namespace

Result<LeaderboardSession> LeaderboardSession::begin(LockFile& lock, const std::string& home) {
  if (Status locked = lock.lock_exclusive(); !locked) {
    return locked.error();
  }
  const auto locked_at = std::chrono::steady_clock::now();
  Result<std::pair<LeaderboardFile, AllEntries>> loaded = open_and_load(leaderboard_path(home));
  if (!loaded) {
    // No session exists yet whose destructor could release the lock, so this path must do it.
    lock.unlock();
    return loaded.error();
  }
  return LeaderboardSession(lock, std::move(loaded->first), loaded->second, locked_at);
}

LeaderboardSession::LeaderboardSession(LockFile& lock, LeaderboardFile file,
                                       const AllEntries& entries,
                                       std::chrono::steady_clock::time_point locked_at)
    : lock_(&lock), file_(std::move(file)), tables_(tables_of(entries)), locked_at_(locked_at) {}

// Nulling other.lock_ keeps the destructor of the moved-from session from unlocking what the new
// session still holds.
LeaderboardSession::LeaderboardSession(LeaderboardSession&& other) noexcept
    : lock_(std::exchange(other.lock_, nullptr)),
      file_(std::move(other.file_)),
      tables_(std::move(other.tables_)),
      merged_(other.merged_),
      locked_at_(other.locked_at_) {}

LeaderboardSession::~LeaderboardSession() {
  release_lock();
}

WorkTable& LeaderboardSession::table_to_merge(SpeedClass speed_class) {
  merged_[index_of(speed_class)] = true;
  return tables_[index_of(speed_class)];
}

Status LeaderboardSession::end() {
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    const SpeedClass speed_class(number);
    if (!merged_[index_of(speed_class)]) {
      continue;
    }
    if (Status written =
            file_.write_class(speed_class, tables_[index_of(speed_class)].class_entries());
        !written) {
      // Returning here leaves the lock held and the flags set; the lock goes when the session is
      // destroyed.
      return written.error();
    }
  }
  merged_ = {};
  // Closed before the unlock, so that the next holder finds the file finished. The status is kept
  // aside so that a failed close still releases the lock.
  Status closed = file_.close();
  release_lock();
  return closed;
}

void LeaderboardSession::release_lock() {
  if (lock_ != nullptr) {
    lock_->unlock();
    lock_ = nullptr;
  }
}

}  // namespace fm
