// The built FASTMOVE run as the BBS runs it: a home directory with its files, the
// environment, standard output to a file (plain mode), and the exit status.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bbs_files.h"
#include "built_programs.h"
#include "child_process.h"
#include "system_reasons.h"
#include "temp_dir.h"

namespace {

using fm::testing::ProgramLaunch;
using fm::testing::ProgramOutcome;
using fm::testing::run_program;
using fm::testing::TempDir;

using fm::testing::blank_records;
using fm::testing::kSeparator;
using fm::testing::log_lines;

// Closing row of a run that ends with status 0; the failure tests expect output without it.
const std::string kBannerRow = " \u25a0 FASTMOVE Version 1.7 - 11th May 1993\n";

// FASTMOVE with the arguments, HOMEPATH and, when given, WCNODEID: nothing else set.
ProgramLaunch launch_of(std::vector<std::string> arguments, std::optional<std::string> wcnodeid,
                        std::string homepath) {
  ProgramLaunch launch;
  launch.binary = fm::testing::recorder_binary();
  launch.arguments = std::move(arguments);
  launch.environment = {{"HOMEPATH", std::move(homepath)}};
  // Without a node id the variable is left out altogether rather than set to an empty text.
  if (wcnodeid) {
    launch.environment.emplace_back("WCNODEID", std::move(*wcnodeid));
  }
  return launch;
}

// Two calls on node 3: an older one at 2400 and the newest at 14400 with MNP.
const std::string kNodeThreeLog = log_lines({
    kSeparator,
    "17:34 RICK DE VRIES [Node 3] at 2400",
    "17:34 Connect 2400/ARQ/V42bis MNP:N",
    "17:40:09    [DL] GSZ0512.ZIP (177230 bytes) via SEAlink (CPS = 233)",
    "17:52:10    [DL] BBSLIST.TXT (96540 bytes) via Zmodem (CPS = 366)",
    "17:55 Logoff after 21 minutes online",
    kSeparator,
    "18:00 GREG WILLIAMS [Node 3] at 14400",
    "18:00 Connect 14400/ARQ/V32bis MNP:Y",
    "18:03:29    [DL] ELITEDOC.ZIP aborted after 31744 bytes via Zmodem",
    "18:05:37    [DL] ELITEDOC.ZIP (142339 bytes) via Zmodem (CPS = 1526)",
    "18:09:02    [DL] TDRAW.ZIP (342339 bytes) via Ymodem-G (CPS = 1612)",
    "18:23 Logoff after 23 minutes online",
});

// Each expected record is 57 bytes long: 55 columns, where the flag follows the five of the rate,
// and CR LF. The callers' names appear recased from the log's capitals.
const std::string kGregZmodem = "1526 YZmodem      Greg Williams                   14400\r\n";
const std::string kGregYmodemG = "1612 YYmodem-G    Greg Williams                   14400\r\n";
const std::string kRickSealink = "233  NSEAlink     Rick De vries                   2400 \r\n";

// Each test starts with a fresh home directory that holds a configuration and the log of node 3
// but no leaderboard, so the first run has to create it.
class FastmoveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // An allowance of 30 gives the factor 1.31, and with it caps of 1886 at 14400 and 314 at 2400.
    home_.write("FASTMOVE.CFG", "; allowance for MNP\r\nMNPEXTRA=30\r\n");
    // The extension is the node number in three digits, found from the plain 3 that the tests
    // pass.
    home_.write("Activity.003", kNodeThreeLog);
  }
  // With no argument the node comes from WCNODEID and just the newest call is handled; an argument
  // names the node and has the whole log walked.
  ProgramLaunch after_call() const { return launch_of({}, "3", home_.home()); }

  // The tests append names directly to home(), so its path has to end in a slash.
  TempDir home_;
};

TEST_F(FastmoveRun, AfterCallShowsTheLastCallerAndMergesItsDownloads) {
  const ProgramOutcome outcome = run_program(after_call());
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.err, "");
  // The aborted transfer in the log is neither counted nor listed, and the later of the two
  // finished downloads comes first.
  EXPECT_EQ(outcome.out,
            "\n\n\n"
            "Last Caller was Greg Williams at 14400MNP with 2 Downloads to Check.\n"
            "\n\n"
            " 1)[DL] TDRAW.ZIP (342339 bytes) via Ymodem-G (CPS = 1612)\n"
            " 2)[DL] ELITEDOC.ZIP (142339 bytes) via Zmodem (CPS = 1526)\n"
            "\n" +
                kBannerRow + "\n");
  // The 14400 class starts at record 11, and 1612 stands above 1526: 10 + 2 + 48 make the sixty
  // records of the file.
  EXPECT_EQ(home_.read("FASTMOVE.DAT"),
            blank_records(10) + kGregYmodemG + kGregZmodem + blank_records(48));
  // The lock file stays behind after the run.
  EXPECT_TRUE(home_.exists("FASTMOVE.LCK"));
}

TEST_F(FastmoveRun, WholeLogWalksEveryCallNewestFirst) {
  // The implausible 366 at 2400 baud (cap 314) is listed but never stored.
  const ProgramOutcome outcome = run_program(launch_of({"3"}, std::nullopt, home_.home()));
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out,
            "\n"
            "Caller was Greg Williams at 14400MNP with 2 Downloads to Check.\n"
            " 1)[DL] TDRAW.ZIP (342339 bytes) via Ymodem-G (CPS = 1612)\n"
            " 2)[DL] ELITEDOC.ZIP (142339 bytes) via Zmodem (CPS = 1526)\n"
            "Caller was Rick De vries at 2400 with 2 Downloads to Check.\n"
            " 1)[DL] BBSLIST.TXT (96540 bytes) via Zmodem (CPS = 366)\n"
            " 2)[DL] GSZ0512.ZIP (177230 bytes) via SEAlink (CPS = 233)\n"
            "\n" +
                kBannerRow + "\n");
  // The 2400 class starts at record 31, after 10 + 2 + 18 others. Its one entry is the 233, which
  // is under the cap of 314.
  EXPECT_EQ(home_.read("FASTMOVE.DAT"), blank_records(10) + kGregYmodemG + kGregZmodem +
                                            blank_records(18) + kRickSealink + blank_records(29));
}

TEST_F(FastmoveRun, RunsAgainMergeIntoTheExistingLeaderboard) {
  ASSERT_EQ(run_program(launch_of({"3"}, std::nullopt, home_.home())).exit_status, 0);
  // A later, faster Zmodem download with MNP replaces Greg's entry and rises above Ymodem-G.
  home_.write(
      "Activity.003",
      kNodeThreeLog + log_lines({kSeparator, "19:16 BARBARA ROSSI [Node 3] at 14400",
                                 "19:16 Connect 14400/ARQ/V32bis MNP:Y",
                                 "19:20:00    [DL] X.ZIP (1 bytes) via Zmodem (CPS = 1700)"}));
  ASSERT_EQ(run_program(after_call()).exit_status, 0);
  // The caller is no part of the key, so 1700 takes over the record of 1526 and the class still
  // has two entries; the 2400 class is carried over as it was.
  EXPECT_EQ(home_.read("FASTMOVE.DAT"),
            blank_records(10) + "1700 YZmodem      Barbara Rossi                   14400\r\n" +
                kGregYmodemG + blank_records(18) + kRickSealink + blank_records(29));
}

// A stop is a normal end: the reason goes to standard output with the banner, and standard error
// stays empty. A node of 0 counts as not set.
TEST_F(FastmoveRun, StopsEndWithTheBannerAndStatusZero) {
  const std::string node_stop = "\n*** 'WCNODEID' is not set! ***\n\n\n" + kBannerRow + "\n";
  const struct {
    ProgramLaunch launch;
    std::string out;
  } cases[] = {
      {launch_of({}, std::nullopt, home_.home()), node_stop},
      {launch_of({"0"}, std::nullopt, home_.home()), node_stop},
      // The arguments are joined by blanks and upper-cased into the node number.
      {launch_of({"1", "x"}, std::nullopt, home_.home()),
       "\n\n*** Activity Log NOT found for Node 1 X! ***\n\n\n" + kBannerRow + "\n"},
      {launch_of({}, "4", home_.home()),
       "\n\n*** Activity Log NOT found for Node 004! ***\n\n\n" + kBannerRow + "\n"},
      {launch_of({}, "3", home_.home() + "nested/"), "\n*** FASTMOVE.CFG File Missing from " +
                                                         home_.home() + "nested/ ***\n\n\n" +
                                                         kBannerRow + "\n"},
  };
  // With the directory there and the configuration missing the run stops with status 0; a missing
  // directory would make it fail with status 1.
  std::filesystem::create_directory(home_.path() / "nested");
  for (const auto& c : cases) {
    const ProgramOutcome outcome = run_program(c.launch);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, c.out);
  }
  // None of the stops gets as far as creating a leaderboard.
  EXPECT_FALSE(home_.exists("FASTMOVE.DAT"));
}

// What the screen showed before a failure in the leaderboard merge: the report and
// the list, no closing banner.
const std::string kShownBeforeMergeFailure =
    "\n\n\n"
    "Last Caller was Greg Williams at 14400MNP with 2 Downloads to Check.\n"
    "\n\n"
    " 1)[DL] TDRAW.ZIP (342339 bytes) via Ymodem-G (CPS = 1612)\n"
    " 2)[DL] ELITEDOC.ZIP (142339 bytes) via Zmodem (CPS = 1526)\n";

TEST_F(FastmoveRun, MissingHomeDirectoryFailsWithOneErrorLine) {
  const std::string gone = home_.home() + "gone/";
  const ProgramOutcome outcome = run_program(launch_of({}, "3", gone));
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.err, "FASTMOVE: " + gone +
                             "FASTMOVE.CFG: " + fm::testing::missing_directory_reason() + "\n");
  // The configuration is read before anything is shown.
  EXPECT_EQ(outcome.out, "");
}

TEST_F(FastmoveRun, ReadOnlyLeaderboardFailsAndStaysUnchanged) {
  if (const std::optional<std::string> why = fm::testing::permission_bits_unavailable()) {
    GTEST_SKIP() << *why;
  }
  const std::string board = blank_records(60);
  home_.write("FASTMOVE.DAT", board);
  // The child runs as an ordinary user and must still be able to work in this directory, so that
  // the refusal comes from the leaderboard file.
  std::filesystem::permissions(home_.path(), std::filesystem::perms::all);
  std::filesystem::permissions(home_.file("FASTMOVE.DAT"), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::group_read |
                                                               std::filesystem::perms::others_read);
  ProgramLaunch launch = after_call();
  // A superuser could write in spite of the read-only bits.
  launch.as_ordinary_user = true;
  const ProgramOutcome outcome = run_program(launch);
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.err, "FASTMOVE: " + home_.file("FASTMOVE.DAT") + ": Permission denied\n");
  EXPECT_EQ(outcome.out, kShownBeforeMergeFailure);
  EXPECT_EQ(home_.read("FASTMOVE.DAT"), board);
}

TEST_F(FastmoveRun, FailedWriteFailsWithOneErrorLine) {
  if (const std::optional<std::string> why = fm::testing::file_size_limits_unavailable()) {
    GTEST_SKIP() << *why;
  }
  ProgramLaunch launch = after_call();
  // The limit counts per file and covers the redirected standard output too, so it has to stay
  // above the roughly 200 bytes shown before the merge.
  launch.file_size_limit = 1000;  // the new leaderboard's 3420 bytes do not fit
  // So that the write fails with EFBIG.
  launch.ignored_signals = {fm::testing::file_size_signal()};
  const ProgramOutcome outcome = run_program(launch);
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.err, "FASTMOVE: " + home_.file("FASTMOVE.DAT") + ": File too large\n");
  EXPECT_EQ(outcome.out, kShownBeforeMergeFailure);
}

}  // namespace
