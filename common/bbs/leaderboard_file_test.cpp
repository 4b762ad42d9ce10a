#include "bbs/leaderboard_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "text/text_ops.h"

namespace fm {
namespace {

using testing::TempDir;

const std::string kZeroEntry(kEntryLength, '\0');

// A record whose entry text tells its record number: 'R07 ...'.
std::string numbered_record(int record) {
  std::string number = std::to_string(record);
  number.insert(0, 2 - std::min<std::size_t>(number.size(), 2), '0');
  return "R" + number + std::string(kEntryLength - 3, '.') + "\r\n";
}

std::string numbered_file(int records) {
  std::string bytes;
  for (int record = 1; record <= records; ++record) {
    bytes += numbered_record(record);
  }
  return bytes;
}

// An entry as the recorder lays it out: rate, MNP flag, protocol, caller, speed.
std::string entry_text(std::string_view rate, std::string_view flag, std::string_view protocol,
                       std::string_view caller, std::string_view speed) {
  return fit_to_width(rate, 5) + fit_to_width(flag, 1) + fit_to_width(protocol, 12) +
         fit_to_width(caller, 32) + fit_to_width(speed, 5);
}

ClassEntries sample_class() {
  ClassEntries entries;
  entries.fill(Entry::blank());
  entries[0] = Entry{entry_text("1650", "Y", "ZMODEM", "JOHN DOE", "16800")};
  entries[1] = Entry{"812  X"};
  entries[2] = Entry{std::string(70, '#')};
  return entries;
}

TEST(Entry, KeyIsTheFlagAndTheProtocolName) {
  EXPECT_EQ(Entry{entry_text("1650", "Y", "ZMODEM", "JOHN DOE", "16800")}.key(), "YZMODEM      ");
  EXPECT_EQ(Entry{entry_text("", "", "YMODEM-G BATCH", "", "")}.key(), " YMODEM-G BAT");
  EXPECT_EQ(Entry::blank().key(), std::string(13, ' '));
  EXPECT_EQ(Entry{"1650"}.key(), "");
  EXPECT_EQ(Entry{kZeroEntry}.key(), std::string(13, '\0'));
}

TEST(Entry, ValueIsTheLeadingValueOfTheWholeText) {
  const std::pair<std::string, double> cases[] = {
      {entry_text("1650", "Y", "ZMODEM", "JOHN DOE", "16800"), 1650},
      {entry_text("1650", "", "1K-XMODEM", "JOHN DOE", "2400"), 16501},
      {entry_text("", "Y", "ZMODEM", "JOHN DOE", "2400"), 0},
      {std::string(kEntryLength, ' '), 0},
      {kZeroEntry, 0},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(Entry{text}.value(), value) << "'" << text << "'";
  }
}

TEST(RecordBytes, FillsOrCutsTheEntryAndEndsWithCrLf) {
  EXPECT_EQ(record_bytes(Entry{"812"}), "812" + std::string(52, ' ') + "\r\n");
  EXPECT_EQ(record_bytes(Entry{std::string(60, 'x')}), std::string(55, 'x') + "\r\n");
  EXPECT_EQ(record_bytes(Entry{std::string(55, '\0')}), kZeroEntry + "\r\n");
}

TEST(ClassBytes, RoundTripThroughEntriesFromBytes) {
  const std::string bytes = class_bytes(sample_class());
  ASSERT_EQ(bytes.size(), 570u);
  const ClassEntries entries = entries_from_bytes(bytes);
  EXPECT_EQ(entries[0], sample_class()[0]);
  EXPECT_EQ(entries[1].text, "812  X" + std::string(49, ' '));
  EXPECT_EQ(entries[2].text, std::string(55, '#'));
  EXPECT_EQ(entries[9], Entry::blank());
}

TEST(EntriesFromBytes, PadsAShortReadWithZeroBytes) {
  const std::string bytes = numbered_file(2).substr(0, 100);
  const ClassEntries entries = entries_from_bytes(bytes);
  EXPECT_EQ(entries[0].text, numbered_record(1).substr(0, 55));
  EXPECT_EQ(entries[1].text, bytes.substr(57) + std::string(12, '\0'));
  for (std::size_t slot = 2; slot < entries.size(); ++slot) {
    EXPECT_EQ(entries[slot].text, kZeroEntry);
  }
}

class LeaderboardFileTest : public ::testing::Test {
 protected:
  std::string path() const { return leaderboard_path(dir_.home()); }
  LeaderboardFile open_update() {
    Result<LeaderboardFile> file = LeaderboardFile::open_update(path());
    EXPECT_TRUE(file.ok());
    return std::move(file).value();
  }
  TempDir dir_;
};

TEST_F(LeaderboardFileTest, CreateWritesSixtyBlankRecords) {
  EXPECT_EQ(path(), dir_.home() + "FASTMOVE.DAT");
  LeaderboardFile file = open_update();
  ASSERT_TRUE(file.create().ok());
  EXPECT_FALSE(dir_.exists("FASTMOVE.DAT")) << "a reader must never find the file empty";
  ASSERT_TRUE(file.close().ok());
  const std::string bytes = dir_.read("FASTMOVE.DAT");
  ASSERT_EQ(bytes.size(), kFileLength);
  for (int record = 0; record < kRecordCount; ++record) {
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(record) * 57, 57),
              std::string(55, ' ') + "\r\n")
        << record + 1;
  }
}

TEST_F(LeaderboardFileTest, ClassesAreReadFromTheirOwnRecords) {
  dir_.write("FASTMOVE.DAT", numbered_file(kRecordCount));
  LeaderboardFile file = open_update();
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    Result<ClassEntries> entries = file.read_class(SpeedClass(number));
    ASSERT_TRUE(entries.ok());
    for (int slot = 1; slot <= kClassSlots; ++slot) {
      EXPECT_EQ(entries.value()[slot - 1].text,
                numbered_record(10 * (number - 1) + slot).substr(0, 55));
    }
  }
}

TEST_F(LeaderboardFileTest, WritingAClassTouchesOnlyItsRecords) {
  std::string before = numbered_file(kRecordCount);
  before[3 * 570 - 1] = 'x';  // a broken line end just before class 4
  before[4 * 570 - 2] = 'y';  // and one inside class 4, which the write repairs
  dir_.write("FASTMOVE.DAT", before);
  LeaderboardFile file = open_update();
  ASSERT_TRUE(file.write_class(SpeedClass(4), sample_class()).ok());
  ASSERT_TRUE(file.close().ok());
  std::string expected = before;
  expected.replace(std::size_t{3} * 570, 570, class_bytes(sample_class()));
  EXPECT_EQ(dir_.read("FASTMOVE.DAT"), expected);
}

TEST_F(LeaderboardFileTest, AShortFileReadsZeroEntriesAndGrowsToTheWrittenClass) {
  const std::string thirty_records = numbered_file(30);
  ASSERT_EQ(thirty_records.size(), 1710u);
  dir_.write("FASTMOVE.DAT", thirty_records);
  LeaderboardFile file = open_update();
  Result<ClassEntries> entries = file.read_class(SpeedClass(4));
  ASSERT_TRUE(entries.ok());
  for (const Entry& entry : entries.value()) {
    EXPECT_EQ(entry.text, kZeroEntry);
    EXPECT_EQ(entry.value(), 0);
  }
  ASSERT_TRUE(file.write_class(SpeedClass(4), entries.value()).ok());
  ASSERT_TRUE(file.close().ok());
  const std::string after = dir_.read("FASTMOVE.DAT");
  ASSERT_EQ(after.size(), 2280u);
  EXPECT_EQ(after.substr(0, 1710), thirty_records);
  EXPECT_EQ(after.substr(1710), class_bytes(entries.value()));
}

// The file is replaced whole, and ends with exactly the bytes that writing the
// records in place would have left: a gap before a class reads as 0 bytes, and
// whatever lies beyond the written records stays.
TEST_F(LeaderboardFileTest, ClosingLeavesTheBytesOfWritingInPlace) {
  const std::string blank_file = [] {
    std::string bytes;
    for (int record = 0; record < kRecordCount; ++record) {
      bytes += std::string(55, ' ') + "\r\n";
    }
    return bytes;
  }();
  const std::string written = class_bytes(sample_class());
  struct Case {
    const char* name;
    std::optional<std::string> before;  // none: no file
    bool create;
    std::vector<int> classes;
    std::string expected;
  };
  const Case cases[] = {
      {"ShortFileWithAGap",
       std::string(100, 'a'),
       false,
       {6},
       std::string(100, 'a') + std::string(5 * 570 - 100, '\0') + written},
      {"OverLongFileKeepsItsTail",
       numbered_file(kRecordCount) + "TAIL",
       false,
       {2},
       numbered_file(10) + written + numbered_file(kRecordCount).substr(std::size_t{2} * 570) +
           "TAIL"},
      {"MissingFileGetsBlankRecordsFirst",
       std::nullopt,
       true,
       {3},
       blank_file.substr(0, std::size_t{2} * 570) + written +
           blank_file.substr(std::size_t{3} * 570)},
      {"TwoClassesAtOnce",
       numbered_file(kRecordCount),
       false,
       {5, 1},
       written + numbered_file(40).substr(570) + written +
           numbered_file(kRecordCount).substr(std::size_t{5} * 570)},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = leaderboard_path(dir.home());
    if (c.before) {
      dir.write("FASTMOVE.DAT", *c.before);
    }
    Result<LeaderboardFile> file = LeaderboardFile::open_update(path);
    ASSERT_TRUE(file.ok()) << c.name;
    if (c.create) {
      ASSERT_TRUE(file->create().ok());
    }
    for (const int number : c.classes) {
      ASSERT_TRUE(file->write_class(SpeedClass(number), sample_class()).ok());
      // Read back before anything reaches the disk.
      EXPECT_EQ(file->read_class(SpeedClass(number)).value(), entries_from_bytes(written))
          << c.name;
    }
    EXPECT_EQ(dir.exists("FASTMOVE.DAT"), c.before.has_value()) << c.name;
    if (c.before) {
      EXPECT_EQ(dir.read("FASTMOVE.DAT"), *c.before) << c.name << ": written before close";
    }
    ASSERT_TRUE(file->close().ok()) << c.name;
    EXPECT_EQ(dir.read("FASTMOVE.DAT"), c.expected) << c.name;
  }
}

// The same bytes written where they already stand change nothing, so the file is
// not replaced: its inode stays, and a merge that kept every entry costs no flush.
TEST_F(LeaderboardFileTest, WritingTheBytesAlreadyThereLeavesTheFileAlone) {
  const auto inode = [this] {
    struct stat status {};
    EXPECT_EQ(::stat(path().c_str(), &status), 0);
    return status.st_ino;
  };
  std::string bytes = numbered_file(kRecordCount);
  bytes.replace(570, 570, class_bytes(sample_class()));
  dir_.write("FASTMOVE.DAT", bytes);
  const auto before = inode();
  LeaderboardFile same = open_update();
  ASSERT_TRUE(same.write_class(SpeedClass(2), sample_class()).ok());
  ASSERT_TRUE(same.close().ok());
  EXPECT_EQ(inode(), before);
  EXPECT_EQ(dir_.read("FASTMOVE.DAT"), bytes);

  // Cut short within the class: the same entries now add bytes, so the file is replaced.
  dir_.write("FASTMOVE.DAT", bytes.substr(0, 1000));
  LeaderboardFile short_file = open_update();
  ASSERT_TRUE(short_file.write_class(SpeedClass(2), sample_class()).ok());
  ASSERT_TRUE(short_file.close().ok());
  EXPECT_EQ(dir_.read("FASTMOVE.DAT"), bytes.substr(0, std::size_t{2} * 570));
}

TEST_F(LeaderboardFileTest, LoadAllTakesEveryRecordAndPadsAShortFile) {
  dir_.write("FASTMOVE.DAT", numbered_file(kRecordCount).substr(0, 2000));
  Result<LeaderboardFile> file = LeaderboardFile::open_read(path());
  ASSERT_TRUE(file.ok());
  Result<AllEntries> all = file->load_all();
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value()[0][0].text, numbered_record(1).substr(0, 55));
  EXPECT_EQ(all.value()[2][4].text, numbered_record(25).substr(0, 55));
  EXPECT_EQ(all.value()[3][4].text, numbered_record(35).substr(0, 55));
  EXPECT_EQ(all.value()[3][5].text.substr(0, 5), "R36..");
  EXPECT_EQ(all.value()[3][5].text.substr(5), std::string(kEntryLength - 5, '\0'));
  EXPECT_EQ(all.value()[5][9].text, kZeroEntry);
  EXPECT_FALSE(file->write_class(SpeedClass(1), sample_class()).ok());
}

TEST_F(LeaderboardFileTest, OpenReadNeitherCreatesNorFindsAMissingFile) {
  Result<LeaderboardFile> file = LeaderboardFile::open_read(path());
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error().file, path());
  EXPECT_FALSE(dir_.exists("FASTMOVE.DAT"));
}

}  // namespace
}  // namespace fm
