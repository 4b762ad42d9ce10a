// Runs the built TopBoard on a temporary home directory and checks what it leaves
// behind: the display file's bytes, the console text of plain mode, the exit
// status and the error line.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "built_programs.h"
#include "child_process.h"
#include "system_reasons.h"
#include "temp_dir.h"
#include "test_entries.h"

namespace fm {
namespace {

using testing::entry_text;
using testing::ProgramOutcome;
using testing::TempDir;

// Display file and leaderboard lines end in CR LF; the console text expected below has bare line
// feeds.
std::string line(std::string_view text) {
  return std::string(text) + "\r\n";
}
std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}
// 0xDF is the upper half block in code page 437; the console shows the same cell as U+2580.
std::string bar(int n) {
  return std::string(static_cast<std::size_t>(n), '\xDF');
}
// For glyphs of several UTF-8 bytes, which the count-and-char constructor of std::string cannot
// repeat.
std::string repeated(std::string_view glyph, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += glyph;
  }
  return text;
}

// A whole leaderboard file: 60 records of 55 characters plus CR LF, 3420 bytes in all. Records
// that are missing from the list or empty in it are written as blanks, so a test names only the
// entries it needs.
std::string leaderboard_bytes(const std::vector<std::string>& entries) {
  std::string bytes;
  for (std::size_t record = 0; record < 60; ++record) {
    bytes += line(record < entries.size() && !entries[record].empty() ? entries[record]
                                                                      : testing::kBlankEntry);
  }
  return bytes;
}

// Entries by speed class, slot 1 of each.
std::vector<std::string> first_slots(const std::vector<std::string>& by_class) {
  // Each class owns ten records in a row, so class 1 starts at record 10 and class 5 at record 50.
  // Six classes fill the 60 records; a seventh would index past the end.
  std::vector<std::string> entries(60);
  for (std::size_t speed_class = 0; speed_class < by_class.size(); ++speed_class) {
    entries[speed_class * 10] = by_class[speed_class];
  }
  return entries;
}

// Keeps the home directory, with configuration and leaderboard, apart from the current directory,
// where the output lands, so a test can tell which of the two a file was written to. Every test
// gets a new fixture and with it new directories.
class TopBoardRunTest : public ::testing::Test {
 protected:
  // The program in the current directory with nothing in its environment but
  // WCNODEID and HOMEPATH; unprivileged, file permissions bind even root.
  ProgramOutcome run(const std::string& node = "1", bool unprivileged = false) {
    testing::ProgramLaunch launch;
    launch.binary = testing::bulletin_binary();
    launch.environment = {{"WCNODEID", node}, {"HOMEPATH", home_.home()}};
    launch.working_directory = current_.path().string();
    launch.as_ordinary_user = unprivileged;
    return testing::run_program(launch);
  }
  void write_config(const std::string& lines) { home_.write("FASTMOVE.CFG", lines); }
  void write_leaderboard(const std::vector<std::string>& entries) {
    home_.write("FASTMOVE.DAT", leaderboard_bytes(entries));
  }
  // A full path, so an OUTPUT line made from it does not depend on the directory the program runs
  // in.
  std::string display_file() const { return current_.file("Top.bbs"); }

  TempDir home_;
  TempDir current_;
};

TEST_F(TopBoardRunTest, WritesTheOneLeaderBulletinOverAnOldOne) {
  // Longer than the new bulletin, so any old bytes left behind it would break the exact comparison
  // below.
  current_.write("Top.bbs", std::string(10000, 'x'));
  write_config("SHOWBAUD=14400\r\nOUTPUT=" + display_file() + "\r\n");
  // The 16800 entry is the faster one but its class is not in SHOWBAUD, so it must not appear.
  write_leaderboard(first_slots({entry_text("1680", "Y", "Zmodem", "Other Class", "16800"),
                                 entry_text("1650", "Y", "Zmodem", "Jane Caller", "14400")}));
  const ProgramOutcome outcome = run();
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.err, "");
  // 14400 baud is 1440 characters a second, and 1650 / 1440 is 1.1458, shown as 114%: the fraction
  // is dropped, not rounded. The bar has 53 yellow cells, the length of a full-rate bar, and 8 red
  // ones for the part above it. The rule of 13 dashes is as long as "at 14400 baud".
  EXPECT_EQ(current_.read("Top.bbs"),
            line("@07@@CLS@The fastest movers to date are;") + line("") +
                line(blanks(28) + "@0F@at 14400 baud") +
                line(blanks(28) + std::string(13, '\xC4') + "@07@") +
                line(blanks(10) + "Jane Caller using Zmodem with MNP (114% Efficient)") +
                line("@07@1650 cps @0E@" + bar(53) + "@0C@" + bar(8) + "@07@") + line(""));
  // The same bulletin without colour codes, indented one blank less, with the line and block
  // characters in UTF-8. The yellow and red cells run together here: 53 + 8 = 61.
  EXPECT_EQ(outcome.out,
            "\u25A0 TopBoard Version 1.4 - 25th March 1993\n"
            "\n"
            "The fastest movers to date are;\n"
            "\n" +
                blanks(27) + "at 14400 baud\n" + blanks(27) + repeated("\u2500", 13) + "\n" +
                blanks(9) +
                "Jane Caller using Zmodem with MNP (114% Efficient)\n"
                "1650 cps " +
                repeated("\u2580", 61) + "\n\n");
}

TEST_F(TopBoardRunTest, ShowsTheSelectedClassesFastestFirst) {
  // The classes are listed out of order on purpose: the bulletin must follow the leaderboard's
  // order, 16800, 9600, 300, and not that of the option. The 14400 and 2400 classes have entries
  // but are not selected.
  write_config("OUTPUT=" + display_file() + "\r\nSHOWBAUD=300,16800,9600\r\n");
  write_leaderboard(first_slots({entry_text("1680", "Y", "Zmodem", "One", "16800"),
                                 entry_text("1440", "Y", "Zmodem", "Two", "14400"),
                                 entry_text("960", "N", "Ymodem", "Three", "9600"),
                                 entry_text("240", "N", "Ymodem", "Four", "2400"), "",
                                 entry_text("30", "N", "Xmodem", "Six", "300")}));
  const ProgramOutcome outcome = run();
  EXPECT_EQ(outcome.exit_status, 0);
  // At exactly 100% the yellow part is full and the red part empty, so the red code is followed at
  // once by the grey one. Labels pad the rate to four places, which keeps the bars aligned.
  const auto full_rate = [](std::string_view label) {
    return line("@07@" + std::string(label) + "@0E@" + bar(53) + "@0C@@07@");
  };
  EXPECT_EQ(current_.read("Top.bbs"),
            line("@07@@CLS@The fastest movers to date are;") + line("") +
                line(blanks(28) + "@0F@at 16800 baud") +
                line(blanks(28) + std::string(13, '\xC4') + "@07@") +
                line(blanks(10) + "One using Zmodem with MNP (100% Efficient)") +
                full_rate("1680 cps ") + line("") + line(blanks(28) + "@0F@at 9600 baud") +
                line(blanks(28) + std::string(12, '\xC4') + "@07@") +
                line(blanks(10) + "Three using Ymodem (100% Efficient)") + full_rate(" 960 cps ") +
                line("") + line(blanks(28) + "@0F@at 300 baud") +
                line(blanks(28) + std::string(11, '\xC4') + "@07@") +
                line(blanks(10) + "Six using Xmodem (100% Efficient)") + full_rate("  30 cps ") +
                line(""));
}

// The display file's name is never put under the home directory.
TEST_F(TopBoardRunTest, DefaultDisplayFileGoesToTheCurrentDirectory) {
  // The configuration has to exist, as its absence would stop the run, but it sets no OUTPUT, so
  // the default name is used.
  write_config("MNPEXTRA=30\r\n");
  write_leaderboard(first_slots({entry_text("1680", "Y", "Zmodem", "One", "16800")}));
  EXPECT_EQ(run().exit_status, 0);
  EXPECT_TRUE(current_.exists("FASTMOVE.BBS"));
  EXPECT_FALSE(home_.exists("FASTMOVE.BBS"));
}

// A stop is a normal end: status 0, nothing on the error stream, the message on the console
// between blank lines, and no display file. The first case has both files in place, so only the
// missing node number can stop it.
TEST_F(TopBoardRunTest, StopsEndTheRunNormally) {
  struct Case {
    const char* name;
    std::string node;
    bool config;
    bool leaderboard;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no node number", "", true, true, "*** 'WCNODEID' is not set! ***"},
      {"no configuration", "1", false, true,
       "*** FASTMOVE.CFG file is missing from " + home_.home() + " ***"},
      {"no leaderboard", "1", true, false,
       "*** The FASTMOVE.DAT File is Missing from " + home_.home() + " ***"},
  };
  for (const Case& c : cases) {
    // The cases share one home directory, so files of the case before must go. Removing a file
    // that is not there is no error for std::filesystem::remove.
    std::filesystem::remove(home_.file("FASTMOVE.CFG"));
    std::filesystem::remove(home_.file("FASTMOVE.DAT"));
    if (c.config) {
      write_config("OUTPUT=" + display_file() + "\r\n");
    }
    if (c.leaderboard) {
      // Record 0 is already slot 1 of the first class, so first_slots is not needed.
      write_leaderboard({entry_text("1680", "Y", "Zmodem", "One", "16800")});
    }
    const ProgramOutcome outcome = run(c.node);
    EXPECT_EQ(outcome.exit_status, 0) << c.name;
    EXPECT_EQ(outcome.err, "") << c.name;
    EXPECT_NE(outcome.out.find("\n\n" + c.message + "\n\n"), std::string::npos) << c.name << ":\n"
                                                                                << outcome.out;
    EXPECT_FALSE(current_.exists("Top.bbs")) << c.name;
  }
}

TEST_F(TopBoardRunTest, DisplayFileThatCannotBeCreatedEndsWithOneErrorLine) {
  // A plain file used as a directory in one of the paths below, which fails for another reason
  // than a directory that does not exist.
  current_.write("a-file", "x");
  struct Case {
    std::string name;
    std::string reason;
  };
  // The third name exists but is a directory, so it is refused by its type. The last is an empty
  // OUTPUT value, which must fail as a missing path does and not fall back to the default name;
  // its error line has nothing between the two colons.
  const std::vector<Case> cases = {
      {current_.file("missing/Top.bbs"), testing::missing_directory_reason()},
      {current_.file("a-file/Top.bbs"), testing::file_on_the_way_reason()},
      {current_.path().string(), "Not a regular file"},
      {"", testing::missing_directory_reason()}};
  write_leaderboard(first_slots({entry_text("1680", "Y", "Zmodem", "One", "16800")}));
  for (const Case& c : cases) {
    write_config("OUTPUT=" + c.name + "\r\n");
    const ProgramOutcome outcome = run();
    EXPECT_EQ(outcome.exit_status, 1) << c.name;
    EXPECT_EQ(outcome.err, "TopBoard: " + c.name + ": " + c.reason + "\n");
    // The banner comes before the failure, but the bulletin's heading must not: nothing of the
    // bulletin is shown when its display file cannot be created.
    EXPECT_NE(outcome.out.find("TopBoard Version 1.4"), std::string::npos) << c.name;
    EXPECT_EQ(outcome.out.find("The fastest movers"), std::string::npos) << c.name;
  }
}

TEST_F(TopBoardRunTest, ReadOnlyDisplayFileIsAnError) {
  // Root passes over permission bits, so the test means something only where the program can be
  // run as an ordinary user under them.
  if (const std::optional<std::string> why = testing::permission_bits_unavailable()) {
    GTEST_SKIP() << *why;
  }
  using std::filesystem::perms;
  current_.write("Top.bbs", "old");
  current_.set_mode("Top.bbs", perms::owner_read | perms::group_read | perms::others_read);
  write_config("OUTPUT=" + display_file() + "\r\n");
  write_leaderboard(first_slots({entry_text("1680", "Y", "Zmodem", "One", "16800")}));
  // Open to the unprivileged run: the home directory to read, the current one to write.
  home_.make_read_only();
  // With the directory open to everyone, only the file's own mode can cause the refusal. A program
  // that put a new file in its place would succeed here, and the check for the old contents would
  // catch it.
  std::filesystem::permissions(current_.path(), perms::all);
  const ProgramOutcome outcome = run("1", true);
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.err, "TopBoard: " + display_file() + ": " + std::strerror(EACCES) + "\n");
  EXPECT_EQ(current_.read("Top.bbs"), "old");
}

// A device is never replaced by a file of ours, however it was named.
TEST_F(TopBoardRunTest, DisplayFileThatIsADeviceIsAnError) {
  // A device that opens normally and fails each write with "no space left". The expected reason is
  // the file type instead, so the name must be refused before anything is written to it.
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  write_config("OUTPUT=/dev/full\r\n");
  write_leaderboard(first_slots({entry_text("1680", "Y", "Zmodem", "One", "16800")}));
  const ProgramOutcome outcome = run();
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.err, "TopBoard: /dev/full: Not a regular file\n");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// Whatever the leaderboard holds, the run ends normally with a bulletin.
TEST_F(TopBoardRunTest, BadLeaderboardBytesEndNormally) {
  // A fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(1993);
  // Exactly the size of a real leaderboard, 60 records of 57 bytes, so the noise is read as
  // records and not turned away for its length.
  std::string noise(3420, '\0');
  for (char& byte : noise) {
    byte = static_cast<char>(random() & 0xFF);
  }
  // After the noise come numbers in valid form but outside the range of a 32-bit float: 9E+99 and
  // 9E+38 lie above its largest value, about 3.4E+38, and 1E-50 lies below its smallest. The two
  // huge entries are records 0 and 1, both in the first class.
  const std::vector<std::string> leaderboards = {
      noise,
      leaderboard_bytes({entry_text("9E+99", "Y", "Zmodem", "Huge", "9E+38"),
                         entry_text("9E+99", "Y", "Zmodem", "Huge Too", "16800")}),
      leaderboard_bytes({entry_text("1E-50", "Y", "Zmodem", "Tiny", "16800")})};
  write_config("OUTPUT=" + display_file() + "\r\nMNPEXTRA=-200\r\n");
  for (const std::string& bytes : leaderboards) {
    home_.write("FASTMOVE.DAT", bytes);
    const ProgramOutcome outcome = run();
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.err, "");
    // rfind from position 0 can match only at the start, so this tests the opening lines and
    // leaves open what the bad records turn into.
    EXPECT_EQ(current_.read("Top.bbs").rfind("@07@@CLS@The fastest movers to date are;\r\n\r\n", 0),
              0u);
  }
}

// Each form that cannot be written is one line naming its file and status 1; the
// display file, the other forms and the console are as without the failing keys.
TEST_F(TopBoardRunTest, FormsThatCannotBeWrittenAreOneLineEachAndTheRestAreWritten) {
  write_leaderboard(first_slots({entry_text("1680", "Y", "Zmodem", "One", "16800")}));
  write_config("OUTPUT=" + display_file() + "\r\n");
  // The run without extra forms is the standard that the second run's console text and display
  // file are compared with.
  const ProgramOutcome plain = run();
  ASSERT_EQ(plain.exit_status, 0);
  const std::string display = current_.read("Top.bbs");

  current_.write("a-file", "x");
  // The two names that fail stand between names that work, so the run has to go on after each
  // failure to reach Top.asc and Top.json. The relative names resolve against the current
  // directory, where the program is started.
  write_config("OUTPUT=" + display_file() + "\r\nANSIFILE=Top.ans\r\nUTF8FILE=missing/Top.utf\r\n" +
               "ASCIIFILE=Top.asc\r\nHTMLFILE=a-file/Top.html\r\nJSONFILE=Top.json\r\n");
  const ProgramOutcome outcome = run();
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.err, "TopBoard: missing/Top.utf: " + testing::missing_directory_reason() +
                             "\nTopBoard: a-file/Top.html: " + testing::file_on_the_way_reason() +
                             "\n");
  EXPECT_EQ(outcome.out, plain.out);
  EXPECT_EQ(current_.read("Top.bbs"), display);
  for (const std::string name : {"Top.ans", "Top.asc", "Top.json"}) {
    EXPECT_TRUE(current_.exists(name)) << name;
  }
  EXPECT_NE(current_.read("Top.asc").find("One using Zmodem with MNP"), std::string::npos);
}

}  // namespace
}  // namespace fm
