// A home directory whose files stand in another case than the programs name
// them, as a DOS BBS under an emulator writes them and a sysop on the host may:
// both programs use the file that is there, for reading and for writing, and
// give the same bytes as with the exact names.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bbs_files.h"
#include "built_programs.h"
#include "temp_dir.h"

namespace fm::testing {
namespace {

// Expected bytes come from a reference run under the exact names, not from literals, so the
// comparison shows that naming makes no difference rather than that the content is right. Each
// layout then gets its own pair of directories, runs the recorder and the bulletin maker in that
// order, and has its directory listings and output bytes checked. The last test takes the case
// with no single answer, where two names match and neither is exact.
constexpr char kConfig[] = "MNPEXTRA=30\r\n";

// Every layout must log this same call, since its leaderboard and bulletin are compared byte for
// byte with those of the reference run.
std::string the_call() {
  CallSpec call;
  call.speed = "14400";
  call.downloads = {{"Zmodem", "1650"}, {"Kermit", "900"}};
  return call_block(call);
}

// The recorder, then the bulletin maker with its display file in display.
std::pair<ProgramOutcome, ProgramOutcome> run_both(const TempDir& home, const TempDir& display) {
  // The recorder must finish first, because the bulletin is made from the leaderboard it writes.
  ProgramOutcome recorded = run_program(recorder_launch(home.home(), 1));
  ProgramOutcome bulletin = run_program(bulletin_launch(home.home(), display.path().string()));
  return {recorded, bulletin};
}

struct Layout {
  const char* what;
  std::map<std::string, std::string> home;     // name on disk and bytes
  std::map<std::string, std::string> display;  // likewise, in the bulletin's directory
  // Complete and in the order of names_in: a second FASTMOVE.DAT created beside fastmove.dat, or a
  // leftover temporary file, makes the comparison fail.
  std::vector<std::string> home_after;         // the names the home holds afterwards
  std::vector<std::string> display_after;
  const char* leaderboard_name;  // where the leaderboard's bytes are afterwards
  const char* bulletin_name;
};

TEST(FileNames, FilesInAnotherCaseAreUsedAndGiveTheBytesOfTheExactNames) {
  TempDir exact_home;
  TempDir exact_display;
  exact_home.write("FASTMOVE.CFG", kConfig);
  exact_home.write("Activity.001", the_call());
  run_both(exact_home, exact_display);
  const std::string leaderboard = exact_home.read("FASTMOVE.DAT");
  const std::string bulletin = exact_display.read("FASTMOVE.BBS");

  const std::string blank = blank_leaderboard();
  const Layout layouts[] = {
      {"exact names",
       {{"FASTMOVE.CFG", kConfig}, {"Activity.001", the_call()}},
       {},
       {"Activity.001", "FASTMOVE.CFG", "FASTMOVE.DAT", "FASTMOVE.LCK", "FASTMOVE.LKD.spare"},
       {"FASTMOVE.BBS"},
       "FASTMOVE.DAT",
       "FASTMOVE.BBS"},
      {"the emulator's upper-case log",
       {{"FASTMOVE.CFG", kConfig}, {"ACTIVITY.001", the_call()}},
       {},
       {"ACTIVITY.001", "FASTMOVE.CFG", "FASTMOVE.DAT", "FASTMOVE.LCK", "FASTMOVE.LKD.spare"},
       {"FASTMOVE.BBS"},
       "FASTMOVE.DAT",
       "FASTMOVE.BBS"},
      {"a lower-case configuration",
       {{"fastmove.cfg", kConfig}, {"Activity.001", the_call()}},
       {},
       {"Activity.001", "FASTMOVE.DAT", "FASTMOVE.LCK", "FASTMOVE.LKD.spare", "fastmove.cfg"},
       {"FASTMOVE.BBS"},
       "FASTMOVE.DAT",
       "FASTMOVE.BBS"},
      {"a display file in another case",
       {{"FASTMOVE.CFG", kConfig}, {"Activity.001", the_call()}},
       {{"fastmove.bbs", "@07@@CLS@The old bulletin\r\n"}},
       {"Activity.001", "FASTMOVE.CFG", "FASTMOVE.DAT", "FASTMOVE.LCK", "FASTMOVE.LKD.spare"},
       {"fastmove.bbs"},
       "FASTMOVE.DAT",
       "fastmove.bbs"},
      {"a leaderboard and a lock file in lower case",
       {{"FASTMOVE.CFG", kConfig},
        {"Activity.001", the_call()},
        {"fastmove.dat", blank},
        {"fastmove.lck", ""}},
       {},
       {"Activity.001", "FASTMOVE.CFG", "FASTMOVE.LKD.spare", "fastmove.dat", "fastmove.lck"},
       {"FASTMOVE.BBS"},
       "fastmove.dat",
       "FASTMOVE.BBS"},
      {"a new leaderboard in a folder of upper-case names",
       {{"FASTMOVE.CFG", kConfig}, {"ACTIVITY.001", the_call()}, {"TOPBOARD.EXE", "MZ"}},
       {},
       {"ACTIVITY.001", "FASTMOVE.CFG", "FASTMOVE.DAT", "FASTMOVE.LCK", "FASTMOVE.LKD.spare",
        "TOPBOARD.EXE"},
       {"FASTMOVE.BBS"},
       "FASTMOVE.DAT",
       "FASTMOVE.BBS"},
  };
  for (const Layout& layout : layouts) {
    TempDir home;
    TempDir display;
    for (const auto& [name, bytes] : layout.home) {
      home.write(name, bytes);
    }
    for (const auto& [name, bytes] : layout.display) {
      display.write(name, bytes);
    }
    const auto [recorded, made] = run_both(home, display);
    EXPECT_EQ(recorded.exit_status, 0) << layout.what << ": " << recorded.err;
    EXPECT_EQ(made.exit_status, 0) << layout.what << ": " << made.err;
    EXPECT_EQ(home.names(), layout.home_after) << layout.what;
    EXPECT_EQ(display.names(), layout.display_after) << layout.what;
    EXPECT_EQ(home.read(layout.leaderboard_name), leaderboard) << layout.what;
    EXPECT_EQ(display.read(layout.bulletin_name), bulletin) << layout.what;
  }
}

TEST(FileNames, TwoFilesInOtherCasesAndNoneExactAreAFailureNamingBoth) {
  // There the second log would overwrite the first, leaving one file and nothing ambiguous.
  if (TempDir().ignores_case()) {
    GTEST_SKIP() << "the file system ignores case: a name in any case is the exact one";
  }
  TempDir home;
  // The configuration has its exact name, so only the log can cause the failure.
  home.write("FASTMOVE.CFG", kConfig);
  home.write("ACTIVITY.001", the_call());
  home.write("activity.001", the_call());
  const ProgramOutcome outcome = run_program(recorder_launch(home.home(), 1));
  EXPECT_EQ(outcome.exit_status, 1);
  // The part before the reason is the home directory, not a file, since neither log can be singled
  // out.
  EXPECT_EQ(outcome.err, "FASTMOVE: " + home.home() +
                             ": ACTIVITY.001 and activity.001 both match Activity.001\n");
  // The run must stop before it creates a leaderboard.
  EXPECT_FALSE(home.exists("FASTMOVE.DAT"));
}

}  // namespace
}  // namespace fm::testing
