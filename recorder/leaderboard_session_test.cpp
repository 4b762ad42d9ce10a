/*
 * Runs sessions on a temporary home directory and compares the resulting file byte for byte, or
 * asks a child process whether the lock is free. The lock file is opened before the session that
 * uses it, and file contents are compared only after end, which does the writing. The offsets
 * follow from the record: 55 entry bytes and a two-byte line end make 57, and ten records make a
 * class.
 */
#include "leaderboard_session.h"

#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "leaderboard_file.h"
#include "temp_dir.h"

namespace fm {
namespace {

const std::string kBlankRecord = std::string(kEntryLength, ' ') + "\r\n";

std::string blank_records(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes += kBlankRecord;
  }
  return bytes;
}

Entry sample_entry() {
  return Entry{"1650 YZmodem      Greg Williams                   14400"};
}

// The sample entry merged into a class of entries worth 0: it takes slot 1.
void merge_sample(WorkTable& table) {
  table.merge(sample_entry(), sample_entry().value());
}

// Throws because gtest's ASSERT macros work only in functions returning void. Moving the session
// out leaves the one inside the Result without a lock, so destroying that one does not unlock.
LeaderboardSession begin_session(LockFile& lock, const testing::TempDir& home) {
  Result<LeaderboardSession> session = LeaderboardSession::begin(lock, home.home());
  if (!session) {
    throw std::runtime_error(session.error().file + ": " + session.error().reason);
  }
  return std::move(session).value();
}

LockFile open_lock(const testing::TempDir& home) {
  Result<LockFile> lock = LockFile::open(home.home());
  if (!lock) {
    throw std::runtime_error(lock.error().reason);
  }
  return std::move(lock).value();
}

TEST(LeaderboardSession, MissingOrEmptyFileIsCreatedWithBlankRecords) {
  for (const bool empty_file_present : {false, true}) {
    testing::TempDir home;
    if (empty_file_present) {
      home.write("FASTMOVE.DAT", "");
    }
    // The session keeps a pointer to this lock, so the lock is declared first and thereby
    // destroyed last.
    LockFile lock = open_lock(home);
    LeaderboardSession session = begin_session(lock, home);
    WorkTable& table = session.table_to_merge(SpeedClass(2));
    EXPECT_EQ(table.slot(1), Entry::blank());
    merge_sample(table);
    ASSERT_TRUE(session.end().ok());

    // Class 2 starts after ten records, so the entry lands in record 11, and 10 + 1 + 49 gives 60
    // records.
    const std::string expected =
        blank_records(10) + sample_entry().text + "\r\n" + blank_records(49);
    EXPECT_EQ(home.read("FASTMOVE.DAT"), expected);
  }
}

TEST(LeaderboardSession, ShortFileGrowsOnlyToTheEndOfTheMergedClasses) {
  testing::TempDir home;
  const std::string thirty_records = blank_records(30);
  home.write("FASTMOVE.DAT", thirty_records);
  LockFile lock = open_lock(home);
  LeaderboardSession session = begin_session(lock, home);
  WorkTable& class_4 = session.table_to_merge(SpeedClass(4));
  // Thirty records end with class 3, so the slots of class 4 lie past the end of the file and read
  // as zero bytes.
  EXPECT_EQ(class_4.slot(10).text, std::string(kEntryLength, '\0'));
  merge_sample(class_4);
  session.table_to_merge(SpeedClass(1));  // merged without a change: written as it was
  ASSERT_TRUE(session.end().ok());

  std::string expected_class_4 = sample_entry().text + "\r\n";
  for (int slot = 2; slot <= 10; ++slot) {
    expected_class_4 += std::string(kEntryLength, '\0') + "\r\n";
  }
  // Classes 5 and 6 were not merged, so the file ends after 40 records, at 2280 bytes.
  EXPECT_EQ(home.read("FASTMOVE.DAT"), thirty_records + expected_class_4);
}

TEST(LeaderboardSession, ClassesNotMergedAreNeverWritten) {
  testing::TempDir home;
  // Odd bytes in class 1 and a record without a line end in class 2 stay as they are.
  std::string odd = blank_records(60);
  odd.replace(0, 5, "\x01\x02jnk");
  // Offset 625 is the first byte after the 55 entry bytes of record 11, where its line end begins.
  odd[57 * 10 + 55] = 'X';
  home.write("FASTMOVE.DAT", odd);
  LockFile lock = open_lock(home);
  LeaderboardSession session = begin_session(lock, home);
  merge_sample(session.table_to_merge(SpeedClass(6)));
  ASSERT_TRUE(session.end().ok());

  std::string expected = odd;
  // Slot 1 of class 6 is record 51, at offset 2850.
  expected.replace(std::size_t{57} * 50, 57, sample_entry().text + "\r\n");
  EXPECT_EQ(home.read("FASTMOVE.DAT"), expected);
}

// Whether another process could take a shared lock right now.
bool other_process_can_read(const testing::TempDir& home) {
  // The child answers with 1 for yes; a lock file that does not open, or an error while trying the
  // lock, counts as no.
  return testing::run_in_child([&home] {
           Result<LockFile> other = LockFile::open(home.home());
           Result<bool> got = other ? other->try_lock_shared() : Result<bool>(false);
           return got.ok() && *got ? 1 : 0;
         }) == 1;
}

TEST(LeaderboardSession, HoldsTheExclusiveLockUntilItEnds) {
  testing::TempDir home;
  LockFile lock = open_lock(home);
  {
    LeaderboardSession session = begin_session(lock, home);
    EXPECT_FALSE(other_process_can_read(home));
    ASSERT_TRUE(session.end().ok());
    EXPECT_TRUE(other_process_can_read(home));
  }
  // A session abandoned on an error path gives the lock up too.
  { LeaderboardSession abandoned = begin_session(lock, home); }
  EXPECT_TRUE(other_process_can_read(home));
}

TEST(LeaderboardSession, FailureToOpenGivesUpTheLock) {
  testing::TempDir home;
  // A directory in the file's place makes begin fail when it already has the lock.
  std::filesystem::create_directory(home.path() / "FASTMOVE.DAT");
  LockFile lock = open_lock(home);
  Result<LeaderboardSession> session = LeaderboardSession::begin(lock, home.home());
  ASSERT_FALSE(session.ok());
  EXPECT_EQ(session.error().file, home.file("FASTMOVE.DAT"));
  EXPECT_TRUE(other_process_can_read(home));
}

}  // namespace
}  // namespace fm
