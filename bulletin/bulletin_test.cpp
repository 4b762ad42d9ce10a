#include "bulletin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"
#include "test_entries.h"

namespace fm {
namespace {

using testing::entry_text;

const std::string kBanner = "\xFE TopBoard Version 1.4 - 25th March 1993";

// The leaderboard file with the given entries in its first records; an empty text
// and the records after them are blank entries.
std::string leaderboard_bytes(const std::vector<std::string>& first_entries) {
  std::string bytes;
  for (int record = 0; record < 60; ++record) {
    const auto index = static_cast<std::size_t>(record);
    // The index is checked against the size first, so records past the given entries never reach
    // the lookup.
    const bool given = index < first_entries.size() && !first_entries[index].empty();
    bytes += given ? first_entries[index] : testing::kBlankEntry;
    bytes += "\r\n";
  }
  return bytes;
}

// The row must equal the text in full; a row that merely contains it does not count. Used where
// the row's number does not matter.
bool screen_shows(const Screen& screen, const std::string& text) {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (screen.row_text(row) == text) {
      return true;
    }
  }
  return false;
}

class TopBoardTest : public ::testing::Test {
 protected:
  void write_config(const std::string& extra_lines = "") {
    home_.write("FASTMOVE.CFG", "OUTPUT=" + display_file() + "\r\n" + extra_lines);
  }
  void write_leaderboard(const std::vector<std::string>& entries) {
    home_.write("FASTMOVE.DAT", leaderboard_bytes(entries));
  }
  std::string display_file() const { return elsewhere_.file("Top.bbs"); }
  // The first failure reported, if any.
  Status run(const std::string& node = "1") {
    const std::vector<SysError> failures =
        run_bulletin_maker(console_, RunEnvironment{node, home_.home()});
    if (failures.empty()) {
      return ok_status();
    }
    return failures.front();
  }
  const Screen& screen() const { return console_.screen(); }

  testing::TempDir home_;
  testing::TempDir elsewhere_;
  Console console_;
};

TEST_F(TopBoardTest, RunShowsTheBannerThenTheListing) {
  write_config("SHOWBAUD=14400\r\n");
  write_leaderboard({"", "", "", "", "", "", "", "", "", "",
                     entry_text("1650", "Y", "Zmodem", "Jane Caller", "14400")});
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(screen().row_text(1), kBanner);
  EXPECT_EQ(screen().row_text(2), "");
  EXPECT_EQ(screen().row_text(3), "The fastest movers to date are;");
  EXPECT_EQ(screen().row_text(7),
            std::string(9, ' ') + "Jane Caller using Zmodem with MNP (114% Efficient)");
  EXPECT_TRUE(elsewhere_.exists("Top.bbs"));
  EXPECT_FALSE(home_.exists("FASTMOVE.LCK")) << "a reader takes no lock";
}

TEST_F(TopBoardTest, NodeNumberStopComesBeforeTheConfigurationIsProbed) {
  home_.write("FASTMOVE.CFG", "");
  ASSERT_TRUE(run("").ok());
  EXPECT_EQ(screen().row_text(1), kBanner);
  EXPECT_TRUE(screen_shows(screen(), "*** 'WCNODEID' is not set! ***"));
  // An empty file would have been deleted by the probe.
  EXPECT_TRUE(home_.exists("FASTMOVE.CFG"));
}

TEST_F(TopBoardTest, MissingOrEmptyConfigurationStops) {
  for (bool empty_file : {false, true}) {
    if (empty_file) {
      home_.write("FASTMOVE.CFG", "");
    }
    // The probe deletes an empty file, so if this one survives, the run stopped before it reached
    // the leaderboard.
    home_.write("FASTMOVE.DAT", "");
    ASSERT_TRUE(run().ok());
    EXPECT_TRUE(
        screen_shows(screen(), "*** FASTMOVE.CFG file is missing from " + home_.home() + " ***"))
        << empty_file;
    // Holds in both passes: in the first the file never existed, in the second the probe removed
    // it.
    EXPECT_FALSE(home_.exists("FASTMOVE.CFG"));
    EXPECT_TRUE(home_.exists("FASTMOVE.DAT")) << "the leaderboard is not probed after the stop";
  }
}

TEST_F(TopBoardTest, MissingOrEmptyLeaderboardStopsWithoutTouchingTheDisplayFile) {
  for (bool empty_file : {false, true}) {
    write_config();
    if (empty_file) {
      home_.write("FASTMOVE.DAT", "");
    }
    ASSERT_TRUE(run().ok());
    EXPECT_TRUE(screen_shows(screen(),
                             "*** The FASTMOVE.DAT File is Missing from " + home_.home() + " ***"))
        << empty_file;
    EXPECT_FALSE(home_.exists("FASTMOVE.DAT"));
    EXPECT_FALSE(elsewhere_.exists("Top.bbs"));
  }
}

// Records beyond the end of a short file read as bytes of 0 and are never shown.
TEST_F(TopBoardTest, ShortLeaderboardShowsOnlyWhatItHolds) {
  write_config();
  // The second record breaks off after 20 bytes, which keeps the protocol but loses the caller's
  // name. The records of the 14400 class lie wholly past the end, so that class gets no heading.
  home_.write("FASTMOVE.DAT",
              entry_text("1650", "Y", "Zmodem", "Jane Caller", "16800") + "\r\n" +
                  entry_text("999", "Y", "Kermit", "Cut Off", "16800").substr(0, 20));
  ASSERT_TRUE(run().ok());
  const std::string bulletin = elsewhere_.read("Top.bbs");
  EXPECT_NE(bulletin.find("Jane Caller using Zmodem"), std::string::npos);
  EXPECT_NE(bulletin.find("Kermit"), std::string::npos);
  EXPECT_EQ(bulletin.find("Cut Off"), std::string::npos);
  EXPECT_EQ(bulletin.find("at 14400"), std::string::npos);
}

// The bulletin maker takes no lock: a recorder holding it (or hanging with it)
// delays no bulletin.
TEST_F(TopBoardTest, ALockHeldByARecorderDelaysNoBulletin) {
  write_config();
  write_leaderboard({entry_text("1650", "Y", "Zmodem", "Jane Caller", "16800")});
  Result<LockFile> recorder = LockFile::open(home_.home());
  ASSERT_TRUE(recorder.ok());
  ASSERT_TRUE(recorder->lock_exclusive().ok());

  const Outcome<BulletinWritten> made = make_bulletins(console_, RunEnvironment{"1", home_.home()});
  ASSERT_TRUE(made.ok());
  EXPECT_NE(elsewhere_.read("Top.bbs").find("Jane Caller"), std::string::npos);
}

// Without a lock file to lock, the leaderboard is read unlocked.
TEST_F(TopBoardTest, ReadOnlyHomeStillMakesTheBulletin) {
  if (const std::optional<std::string> why = testing::forked_children_unavailable()) {
    GTEST_SKIP() << *why;
  }
  write_config();
  write_leaderboard({entry_text("1650", "Y", "Zmodem", "Jane Caller", "16800")});
  home_.make_read_only();
  std::filesystem::permissions(elsewhere_.path(), std::filesystem::perms::all);
  const int status = testing::run_in_child([this] {
    if (!testing::drop_root_privileges()) {
      return 2;
    }
    Console console;
    return run_bulletin_maker(console, RunEnvironment{"1", home_.home()}).empty() ? 0 : 1;
  });
  ASSERT_EQ(status, 0);
  EXPECT_FALSE(home_.exists("FASTMOVE.LCK"));
  EXPECT_NE(elsewhere_.read("Top.bbs").find("Jane Caller"), std::string::npos);
}

TEST_F(TopBoardTest, DisplayFileThatCannotBeCreatedIsAnError) {
  home_.write("FASTMOVE.CFG", "OUTPUT=" + elsewhere_.file("missing/Top.bbs") + "\r\n");
  write_leaderboard({entry_text("1650", "Y", "Zmodem", "Jane Caller", "16800")});
  const Status status = run();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().file, elsewhere_.file("missing/Top.bbs"));
  // The failure must come before the listing reaches the screen, not after it.
  EXPECT_FALSE(screen_shows(screen(), "The fastest movers to date are;"));
}

}  // namespace
}  // namespace fm
