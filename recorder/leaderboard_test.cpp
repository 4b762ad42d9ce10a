#include "leaderboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bbs/leaderboard_file.h"
#include "bbs_files.h"
#include "child_process.h"
#include "temp_dir.h"

namespace fm {
namespace {

using namespace std::chrono_literals;

using testing::blank_records;

const std::string kSampleEntry = "1650 YZmodem      Greg Williams                   14400";

// The sample entry's download merged into the class: into entries worth 0 it takes slot 1.
void merge_sample(WorkTable& table) {
  // The rate 1650 is under the cap for this call, 14400 * 1.31 / 10 cut to 1886, so it is kept and
  // the entry built from these fields equals kSampleEntry.
  Call call;
  call.caller_name = "Greg Williams";
  call.connect_speed = 14400;
  call.speed_text = "14400";
  call.mnp_flag = MnpFlag('Y');
  call.downloads = {"18:05 [DL] A.ZIP (1 bytes) via Zmodem (CPS = 1650)"};
  Console console;
  merge_call(console, table, call, 1.31f);
}

WorkTable& table_to_merge(Leaderboard& leaderboard, int speed_class) {
  // The Result holds a pointer, hence the double dereference at the end. A failure throws, since
  // gtest's ASSERT macros cannot be used in a function that returns a value.
  Result<WorkTable*> table = leaderboard.table_to_merge(SpeedClass(speed_class));
  if (!table) {
    throw std::runtime_error(table.error().file + ": " + table.error().reason);
  }
  return **table;
}

TEST(Leaderboard, MissingOrEmptyFileIsCreatedWithBlankRecords) {
  for (const bool empty_file_present : {false, true}) {
    testing::TempDir home;
    if (empty_file_present) {
      home.write("FASTMOVE.DAT", "");
    }
    Leaderboard leaderboard(home.home(), 1h);
    WorkTable& table = table_to_merge(leaderboard, 2);
    EXPECT_EQ(table.slot(1), Entry::blank());
    merge_sample(table);
    ASSERT_TRUE(leaderboard.end().ok());

    // Class 2 covers records 11 to 20, so its slot 1 follows ten blank records.
    const std::string expected = blank_records(10) + kSampleEntry + "\r\n" + blank_records(49);
    EXPECT_EQ(home.read("FASTMOVE.DAT"), expected);
  }
}

TEST(Leaderboard, ShortFileGrowsOnlyToTheEndOfTheMergedClasses) {
  testing::TempDir home;
  const std::string thirty_records = blank_records(30);
  home.write("FASTMOVE.DAT", thirty_records);
  Leaderboard leaderboard(home.home(), 1h);
  WorkTable& class_4 = table_to_merge(leaderboard, 4);
  // The file stops after class 3, so class 4 reads as zero bytes, and writing it back keeps them
  // instead of turning them into blanks.
  EXPECT_EQ(class_4.slot(10).text, std::string(kEntryLength, '\0'));
  merge_sample(class_4);
  table_to_merge(leaderboard, 1);  // merged without a change: written as it was
  ASSERT_TRUE(leaderboard.end().ok());

  std::string expected_class_4 = kSampleEntry + "\r\n";
  for (int slot = 2; slot <= 10; ++slot) {
    expected_class_4 += std::string(kEntryLength, '\0') + "\r\n";
  }
  EXPECT_EQ(home.read("FASTMOVE.DAT"), thirty_records + expected_class_4);
}

TEST(Leaderboard, ClassesNotMergedAreNeverWritten) {
  testing::TempDir home;
  // Odd bytes in class 1 and a record without a line end in class 2 stay as they are.
  std::string odd = blank_records(60);
  // Five bytes replace five, so the offsets of all later records hold.
  odd.replace(0, 5, "\x01\x02jnk");
  // This overwrites the carriage return of record 11, at 570 + 55. Writing class 2 back would
  // restore the line end, and the comparison would notice.
  odd[57 * 10 + 55] = 'X';
  home.write("FASTMOVE.DAT", odd);
  Leaderboard leaderboard(home.home(), 1h);
  merge_sample(table_to_merge(leaderboard, 6));
  ASSERT_TRUE(leaderboard.end().ok());

  std::string expected = odd;
  expected.replace(std::size_t{57} * 50, 57, kSampleEntry + "\r\n");
  EXPECT_EQ(home.read("FASTMOVE.DAT"), expected);
}

// Classes merged under one hold are written when it ends, and a later hold reads
// the file again: what another node wrote in between is merged into, not lost.
TEST(Leaderboard, NextHoldReadsTheFileAgain) {
  testing::TempDir home;
  Leaderboard leaderboard(home.home(), 1h);
  merge_sample(table_to_merge(leaderboard, 3));
  ASSERT_TRUE(leaderboard.end().ok());
  std::string written = home.read("FASTMOVE.DAT");
  const std::string other_node =
      make_entry("900", MnpFlag('N'), "Kermit", "Other Node", "2400").text;
  // Record 41, at offset 2280, is slot 1 of class 5. Only the 55 entry bytes are replaced, so the
  // line end stays.
  written.replace(std::size_t{57} * 40, kEntryLength, other_node);
  home.write("FASTMOVE.DAT", written);

  // Class 5 was still blank during the first hold, so tables kept from then would not show this
  // entry.
  EXPECT_EQ(table_to_merge(leaderboard, 5).slot(1).text, other_node);
  EXPECT_EQ(table_to_merge(leaderboard, 3).slot(1).text, kSampleEntry);
  ASSERT_TRUE(leaderboard.end().ok());
  // Both classes are written back as they were read, so the bytes must not change.
  EXPECT_EQ(home.read("FASTMOVE.DAT"), written);
}

// Whether another process could take a shared lock right now.
bool other_process_can_read(const testing::TempDir& home) {
  // A lock file that does not open, or an error while trying the lock, gives 0 and so counts as
  // not readable.
  return testing::run_in_child([&home] {
           Result<LockFile> other = LockFile::open(home.home());
           Result<bool> got = other ? other->try_lock_shared() : Result<bool>(false);
           return got.ok() && *got ? 1 : 0;
         }) == 1;
}

TEST(Leaderboard, HoldsTheExclusiveLockUntilTheHoldEnds) {
  if (const std::optional<std::string> why = testing::forked_children_unavailable()) {
    GTEST_SKIP() << *why;
  }
  testing::TempDir home;
  {
    Leaderboard leaderboard(home.home(), 1h);
    table_to_merge(leaderboard, 1);
    EXPECT_FALSE(other_process_can_read(home));
    ASSERT_TRUE(leaderboard.end().ok());
    EXPECT_TRUE(other_process_can_read(home));
    // Ending again, with no hold, does nothing.
    ASSERT_TRUE(leaderboard.end().ok());
    // The same leaderboard takes the lock anew after end. This hold is left in progress so that
    // the end of the scope has to release it.
    table_to_merge(leaderboard, 1);
    EXPECT_FALSE(other_process_can_read(home));
  }
  // A leaderboard left with its hold in progress (an error path) gives the lock up too.
  EXPECT_TRUE(other_process_can_read(home));
}

TEST(Leaderboard, HoldEndsOnlyOncePastItsLimit) {
  if (const std::optional<std::string> why = testing::forked_children_unavailable()) {
    GTEST_SKIP() << *why;
  }
  testing::TempDir home;
  Leaderboard lasting(home.home(), 1h);
  table_to_merge(lasting, 1);
  ASSERT_TRUE(lasting.end_if_past_limit().ok());
  EXPECT_FALSE(other_process_can_read(home));
  // This hold has to end before brief starts, or its lock would also decide the read check further
  // down.
  ASSERT_TRUE(lasting.end().ok());

  Leaderboard brief(home.home(), 0s);
  ASSERT_TRUE(brief.end_if_past_limit().ok());  // no hold: nothing to end
  // With a limit of zero the first check after the merge ends the hold. It writes the class as end
  // does: offset 570 is slot 1 of class 2.
  merge_sample(table_to_merge(brief, 2));
  ASSERT_TRUE(brief.end_if_past_limit().ok());
  EXPECT_TRUE(other_process_can_read(home));
  EXPECT_EQ(home.read("FASTMOVE.DAT").substr(std::size_t{57} * 10, kEntryLength), kSampleEntry);
}

// Calls of every class with one to three downloads: names of any length, both MNP
// flags, keys met again with other rates, a rate above the cap.
std::vector<Call> calls_of_a_hold() {
  const char* protocols[] = {"Zmodem", "Ymodem-G", "Kermit", "Xmodem-1K-Extended"};
  const float speeds[] = {16800, 14400, 9600, 2400, 1200, 0, 300};
  std::vector<Call> calls;
  for (int n = 0; n < 40; ++n) {
    Call call;
    call.caller_name =
        "Caller " + std::string(static_cast<std::size_t>(n % 5) * 9, 'x') + std::to_string(n % 6);
    call.connect_speed = speeds[n % 7];
    call.speed_text = speed_text(call.connect_speed);
    call.mnp_flag = MnpFlag(n % 2 ? 'Y' : 'N');
    for (int d = 0; d <= n % 3; ++d) {
      const int rate = 200 + (n * 37 + d * 101) % 1900;
      call.downloads.push_back("18:05:01    [DL] F" + std::to_string(n) + ".ZIP (1 bytes) via " +
                               protocols[(n + d) % 4] + " (CPS = " + std::to_string(rate) + ")");
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

void merge_all(Leaderboard& leaderboard, const std::vector<Call>& calls) {
  Console console;
  for (const Call& call : calls) {
    ASSERT_TRUE(leaderboard.merge(console, call, 1.31F).ok());
  }
}

// Another writer replaced the file during the hold (as one whose lock file was
// deleted under it would): its entries stay, and the calls of the hold are merged
// into them as if they had been merged there in the first place.
TEST(Leaderboard, CallsOfAHoldMergedAgainOverAFileReplacedMeanwhile) {
  const std::vector<Call> calls = calls_of_a_hold();
  std::string other_writers = blank_records(60);
  for (int record = 1; record <= 60; record += 3) {
    const std::string entry =
        make_entry(std::to_string(400 + record * 29), MnpFlag('Y'), "Zmodem", "Other Node", "14400")
            .text;
    other_writers.replace(std::size_t{57} * static_cast<std::size_t>(record - 1), kEntryLength,
                          entry);
  }
  testing::TempDir first;
  testing::TempDir replaced;
  replaced.write("FASTMOVE.DAT", other_writers);
  Leaderboard merged_there(replaced.home(), 1h);
  merge_all(merged_there, calls);
  ASSERT_TRUE(merged_there.end().ok());
  const std::string expected = replaced.read("FASTMOVE.DAT");
  ASSERT_NE(expected, other_writers);

  Leaderboard leaderboard(first.home(), 1h);
  merge_all(leaderboard, calls);
  first.write("FASTMOVE.DAT.new", other_writers);
  std::filesystem::rename(first.file("FASTMOVE.DAT.new"), first.file("FASTMOVE.DAT"));
  ASSERT_TRUE(leaderboard.end().ok());
  EXPECT_EQ(first.read("FASTMOVE.DAT"), expected);
}

TEST(Leaderboard, FailureToOpenGivesUpTheLock) {
  if (const std::optional<std::string> why = testing::forked_children_unavailable()) {
    GTEST_SKIP() << *why;
  }
  testing::TempDir home;
  // A directory in the file's place makes the request fail once the hold has its lock.
  std::filesystem::create_directory(home.path() / "FASTMOVE.DAT");
  Leaderboard leaderboard(home.home(), 1h);
  Result<WorkTable*> table = leaderboard.table_to_merge(SpeedClass(1));
  ASSERT_FALSE(table.ok());
  EXPECT_EQ(table.error().file, home.file("FASTMOVE.DAT"));
  EXPECT_TRUE(other_process_can_read(home));
}

}  // namespace
}  // namespace fm
