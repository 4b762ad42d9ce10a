#include "home_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "bbs/leaderboard_file.h"
#include "child_process.h"
#include "platform/lock.h"
#include "special_files.h"
#include "start_gate.h"
#include "temp_dir.h"
#include "text/text_ops.h"

namespace fm {
namespace {

using testing::TempDir;

// The system's own path separator: "\\" on Windows.
constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

// A copy of the example home directory, and the environment the BBS would give.
class Home {
 public:
  // The directory is copied flat with copy_file, so the examples have to be plain files. The
  // environment is that of node 1, with a home that ends in its separator, and the cases change it
  // from there.
  Home() {
    for (const auto& entry : std::filesystem::directory_iterator(EXAMPLES_DIR)) {
      std::filesystem::copy_file(entry.path(), dir_.path() / entry.path().filename());
    }
    environment.wcnodeid = "1";
    environment.homepath = dir_.home();
  }

  const TempDir& dir() const { return dir_; }
  std::string home() const { return dir_.home(); }
  void write(std::string_view name, std::string_view bytes) const { dir_.write(name, bytes); }
  void remove(std::string_view name) const { std::filesystem::remove(dir_.file(name)); }
  // Leaves the contents alone; the cases use it to give a file a name in another case.
  void rename(std::string_view from, std::string_view to) const {
    std::filesystem::rename(dir_.file(from), dir_.file(to));
  }
  // The configuration with its line `from` written as `to`.
  void edit_config(std::string_view from, std::string_view to) const {
    std::string config = dir_.read("FASTMOVE.CFG");
    // The search includes the CR LF, so the text must reach the end of its line: "SHOWTOP=5" does
    // not match "SHOWTOP=50". The start is not tied to a line's start, so pass the whole line.
    const std::size_t at = config.find(std::string(from) + "\r\n");
    // Stops a case whose line is no longer in the example, which would otherwise test an unchanged
    // file. The assertion leaves only this function, not the test.
    ASSERT_NE(at, std::string::npos) << from;
    // Replaces the text and not the line end after it, so the CR LF stays and the lines below keep
    // their numbers.
    config.replace(at, from.size(), to);
    write("FASTMOVE.CFG", config);
  }

  RunEnvironment environment;

 private:
  TempDir dir_;
};

// A full-length leaderboard with no calls in it; its 3420 bytes are what the healthy case expects
// to see in its note.
std::string blank_leaderboard() {
  std::string bytes;
  for (int record = 0; record < kRecordCount; ++record) {
    bytes += record_bytes(Entry::blank());
  }
  return bytes;
}

// The place and the kind must be equal, but the text only has to contain the wanted part. A case
// can thus quote the telling words and leave out the rest of a long message.
bool has_finding(const CheckReport& report, const Finding& wanted) {
  for (const Finding& finding : report.findings()) {
    if (finding.where == wanted.where && finding.problem == wanted.problem &&
        finding.text.find(wanted.text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string all_findings(const CheckReport& report) {
  return report_text(report);
}

// One row of a table: what is done to a healthy home, and what the check must say about it.
struct HomeCase {
  const char* what;
  // Gets a home of its own, so it may change files and environment freely.
  std::function<void(Home&)> break_it;
  // The finding it must give: where, a part of its text, whether it is a problem.
  std::function<Finding(const Home&)> finding;
  // How many problems it gives in all; nullopt where that depends on the current
  // directory.
  std::optional<std::size_t> problems;
};

// Builds a new home for each case, so no case sees the damage of another, and prints the whole
// report when an expectation fails.
void expect_findings(const std::vector<HomeCase>& cases) {
  for (const HomeCase& c : cases) {
    Home home;
    c.break_it(home);
    const CheckReport report = check_home(home.environment);
    EXPECT_TRUE(has_finding(report, c.finding(home))) << c.what << "\n" << all_findings(report);
    // An empty optional is not equal to 0, so a case without a known total still has to end with
    // exit status 1. Only an expected total of exactly 0 asks for status 0.
    EXPECT_EQ(report.exit_status(), c.problems == 0U ? 0 : 1) << c.what;
    if (c.problems) {
      EXPECT_EQ(report.problem_count(), *c.problems) << c.what << "\n" << all_findings(report);
    }
  }
}

TEST(HomeCheck, NamesWhatIsWrongWithAHomeDirectory) {
  const std::string kShowTop =
      "\"SHOWTOP = 5\" sets SHOWTOP to 0; the value starts after one separator character; write "
      "SHOWTOP=5";
  const std::vector<HomeCase> cases = {
      {"the example, healthy", [](Home&) {},
       [](const Home&) {
         return Finding{"FASTMOVE.CFG", "in force: MNPEXTRA 30", false};
       },
       0},
      {"blanks around the separator of SHOWTOP",
       [](Home& h) { h.edit_config("SHOWTOP=5", "SHOWTOP = 5"); },
       [&](const Home&) {
         return Finding{"FASTMOVE.CFG:13", kShowTop, true};
       },
       1},
      {"blanks around the separator of MNPEXTRA",
       [](Home& h) { h.edit_config("MNPEXTRA=30", "MNPEXTRA = 30"); },
       [](const Home&) {
         return Finding{"FASTMOVE.CFG:10",
                        "\"MNPEXTRA = 30\" sets MNPEXTRA to 0 (MNP factor 1.01); the value starts "
                        "after one separator character; write MNPEXTRA=30",
                        true};
       },
       1},
      {"a key that runs on", [](Home& h) { h.edit_config("SHOWTOP=5", "SHOWTOPS=2"); },
       [](const Home&) {
         return Finding{"FASTMOVE.CFG:13", "sets SHOWTOP to 0; the key is SHOWTOP", true};
       },
       1},
      {"a misspelt key", [](Home& h) { h.edit_config("SHOWTOP=5", "SHOW_TOP=2"); },
       [](const Home&) {
         return Finding{"FASTMOVE.CFG:13",
                        "\"SHOW_TOP=2\" sets nothing: SHOW_TOP is no key; write SHOWTOP=2", true};
       },
       1},
      {"a byte-order mark before the first key",
       [](Home& h) { h.write("FASTMOVE.CFG", "\xEF\xBB\xBFMNPEXTRA=30\r\nSHOWTOP=5\r\n"); },
       [](const Home&) {
         return Finding{"FASTMOVE.CFG:1", "sets nothing: a byte-order mark (EF BB BF)", true};
       },
       1},
      {"a speed that names no class",
       [](Home& h) {
         h.edit_config("SHOWBAUD=16800,14400,9600,2400,1200,300", "SHOWBAUD=19200,9600");
       },
       [](const Home&) {
         return Finding{"FASTMOVE.CFG:21", "19200 names no class", true};
       },
       1},
      {"a display file in a directory that is missing",
       [](Home& h) { h.edit_config("OUTPUT=FASTMOVE.BBS", "OUTPUT=" + h.home() + "gone/TOP.BBS"); },
       [](const Home& h) {
         return Finding{"TOP.BBS", "its directory " + h.home() + "gone/ is missing", true};
       },
       1},
      // The fix keeps the separator the home is written with: on Windows "\\" for
      // the system's own form of a path, "/" for the generic one.
      {"HOMEPATH without its trailing separator",
       [](Home& h) { h.environment.homepath = h.dir().path().string(); },
       [](const Home& h) {
         const std::string home = h.dir().path().string();
         return Finding{"HOMEPATH",
                        "\"" + home + "\" names a directory, but does not end with \"" +
                            kSeparator +
                            "\": the programs put the file names right after it "
                            "and look for " +
                            home + "FASTMOVE.CFG; write HOMEPATH=" + home + kSeparator,
                        true};
       },
       3},  // and the configuration and the log that are not found
      {"HOMEPATH written with \"/\", without its trailing separator",
       [](Home& h) { h.environment.homepath = h.dir().path().generic_string(); },
       [](const Home& h) {
         const std::string home = h.dir().path().generic_string();
         return Finding{"HOMEPATH",
                        "\"" + home +
                            "\" names a directory, but does not end with \"/\": the programs put "
                            "the file names right after it and look for " +
                            home + "FASTMOVE.CFG; write HOMEPATH=" + home + "/",
                        true};
       },
       3},
      {"a home directory that is missing",
       [](Home& h) { h.environment.homepath = h.home() + "gone/"; },
       [](const Home& h) {
         return Finding{"HOMEPATH", "the home directory " + h.home() + "gone/ is missing", true};
       },
       1},
      {"HOMEPATH unset", [](Home& h) { h.environment.homepath.reset(); },
       [](const Home&) {
         return Finding{"HOMEPATH", "is not set", true};
       },
       std::nullopt},
      {"WCNODEID unset", [](Home& h) { h.environment.wcnodeid.reset(); },
       [](const Home&) {
         return Finding{"WCNODEID", "is not set: both programs stop", true};
       },
       1},
      {"WCNODEID empty", [](Home& h) { h.environment.wcnodeid = ""; },
       [](const Home&) {
         return Finding{"WCNODEID", "is empty", true};
       },
       1},
      {"WCNODEID with a separator", [](Home& h) { h.environment.wcnodeid = "a/1"; },
       [](const Home&) {
         return Finding{"WCNODEID", "names no activity log", true};
       },
       1},
      {"the node's log is missing", [](Home& h) { h.environment.wcnodeid = "7"; },
       [](const Home& h) {
         return Finding{"Activity.007",
                        h.home() +
                            "Activity.007 is missing: FASTMOVE stops (\"*** Activity Log "
                            "NOT found for Node 007! ***\")",
                        true};
       },
       1},
      {"an activity log with LF line ends",
       [](Home& h) {
         std::string log = h.dir().read("Activity.001");
         std::erase(log, '\r');
         h.write("Activity.001", log);
       },
       [](const Home&) {
         return Finding{"Activity.001",
                        "its lines end in LF alone: FASTMOVE ends a line only at a "
                        "CR, reads the whole log as one line and finds no call",
                        true};
       },
       1},
      {"the node's log is empty, named once",
       [](Home& h) {
         h.environment.wcnodeid = "3";
         h.write("Activity.003", "");
       },
       [](const Home&) {
         return Finding{"Activity.003", "is empty: the programs delete", true};
       },
       1},
      {"an empty log of another node", [](Home& h) { h.write("Activity.003", ""); },
       [](const Home&) {
         return Finding{"Activity.003", "is empty", true};
       },
       1},
      // WCNODEID may be any text, so a recorder can be run on this log too.
      {"an empty log of a node named in letters, in another case",
       [](Home& h) { h.write("ACTIVITY.abc", ""); },
       [](const Home&) {
         return Finding{"ACTIVITY.abc", "is empty", true};
       },
       1},
      {"the example, which has no lock file yet", [](Home&) {},
       [](const Home& h) {
         return Finding{
             "FASTMOVE.LCK",
             h.home() + "FASTMOVE.LCK is missing: FASTMOVE creates it when it first runs", false};
       },
       0},
      {"the configuration is missing", [](Home& h) { h.remove("FASTMOVE.CFG"); },
       [](const Home& h) {
         return Finding{"FASTMOVE.CFG",
                        "is missing: both programs stop (FASTMOVE: \"*** FASTMOVE.CFG File "
                        "Missing from " +
                            h.home() +
                            " ***\", TopBoard: \"*** FASTMOVE.CFG file is missing from " +
                            h.home() + " ***\")",
                        true};
       },
       1},
      {"the configuration is empty", [](Home& h) { h.write("FASTMOVE.CFG", ""); },
       [](const Home&) {
         return Finding{"FASTMOVE.CFG", "is empty: the programs delete an empty file", true};
       },
       1},
      {"an empty leaderboard", [](Home& h) { h.write("FASTMOVE.DAT", ""); },
       [](const Home&) {
         return Finding{"FASTMOVE.DAT", "is empty", true};
       },
       1},
      {"a directory at the leaderboard's name",
       [](Home& h) { std::filesystem::create_directory(h.dir().file("FASTMOVE.DAT")); },
       [](const Home&) {
         return Finding{"FASTMOVE.DAT", "is a directory, not a regular file", true};
       },
       1},
      {"a leaderboard entry above today's cap",
       [](Home& h) {
         std::string bytes = blank_leaderboard();
         bytes.replace(0, kEntryLength,
                       fit_to_width("2300 YZmodem      JOHN SMITH", kEntryLength - 5) + "16800");
         h.write("FASTMOVE.DAT", bytes);
       },
       [](const Home&) {
         return Finding{"FASTMOVE.DAT", "record 1 (16800, place 1): 2300 cps by JOHN SMITH", true};
       },
       1},
      {"a healthy leaderboard", [](Home& h) { h.write("FASTMOVE.DAT", blank_leaderboard()); },
       [](const Home& h) {
         return Finding{"FASTMOVE.DAT", h.home() + "FASTMOVE.DAT, 3420 bytes", false};
       },
       0},
  };
  expect_findings(cases);
}

// A display file named without a directory is in the directory TopBoard runs in,
// and its path is written with that directory's own separator.
TEST(HomeCheck, NamesTheDisplayFileInTheCurrentDirectoryWithOneSeparator) {
  const Home home;
  const CheckReport report = check_home(home.environment);
  // The check works in the same process, so this is the directory it must name. Exactly one
  // separator is expected between it and the file.
  const std::string current = std::filesystem::current_path().string();
  EXPECT_TRUE(has_finding(
      report, {"FASTMOVE.BBS",
               current + kSeparator + "FASTMOVE.BBS (in the directory TopBoard runs in)", false}))
      << all_findings(report);
}

// Names that match in another case are other files only where the file system
// keeps them apart.
TEST(HomeCheck, NamesAConfigurationInAnotherCase) {
  // A temporary home is made just to ask how its file system treats case. Where it ignores case
  // the renamed file would be found under the usual name, and these findings could not arise.
  if (Home().dir().ignores_case()) {
    GTEST_SKIP() << "the file system takes a name in another case for the same file";
  }
  expect_findings({
      {"the configuration in another case",
       [](Home& h) { h.rename("FASTMOVE.CFG", "fastmove.cfg"); },
       [](const Home& h) {
         // A single match in another case is used as the configuration, so it gives a note and no
         // problem.
         return Finding{"FASTMOVE.CFG", h.home() + "fastmove.cfg (another case of FASTMOVE.CFG)",
                        false};
       },
       0},
      {"the configuration in two other cases",
       [](Home& h) {
         h.rename("FASTMOVE.CFG", "fastmove.cfg");
         // Now two names match and neither is written exactly FASTMOVE.CFG, so there is no ground
         // for preferring one. That makes it a problem.
         h.write("Fastmove.Cfg", "SHOWTOP=3\r\n");
       },
       [](const Home&) {
         return Finding{"FASTMOVE.CFG", "Fastmove.Cfg and fastmove.cfg both match FASTMOVE.CFG",
                        true};
       },
       1},
      {"a node's log beside an old copy in another case",
       [](Home& h) { h.write("ACTIVITY.002", h.dir().read("Activity.002")); },
       [](const Home&) {
         return Finding{"ACTIVITY.002",
                        "ACTIVITY.002 and Activity.002 are both logs of one node: FASTMOVE reads "
                        "the one named exactly as it looks for it, FMWATCH the one that changes",
                        true};
       },
       1},
  });
}

TEST(HomeCheck, NamesAFifoAtASystemFilesName) {
  if (const std::optional<std::string> why = testing::special_files_unavailable()) {
    GTEST_SKIP() << *why;
  }
  expect_findings({
      {"a FIFO at the lock file's name, which must not hold the look up",
       [](Home& h) { ASSERT_TRUE(testing::make_fifo(h.dir().file("FASTMOVE.LCK"))); },
       [](const Home&) {
         return Finding{"FASTMOVE.LCK", "is a FIFO, not a regular file", true};
       },
       1},
  });
}

TEST(HomeCheck, TellsWhetherTheLockIsHeldAndLeavesItFree) {
  if (const std::optional<std::string> why = testing::forked_children_unavailable()) {
    GTEST_SKIP() << *why;
  }
  Home home;
  // An empty lock file is the usual state, so it must not be reported as an empty system file.
  home.write("FASTMOVE.LCK", "");
  testing::StartGate locked;    // opened by the holder once it holds the lock
  testing::StartGate released;  // opened by the test once it has looked
  // The lock is held by another process, as it would be by a program at work. The child gives 1 if
  // it cannot get the lock and 0 once it has been told to end.
  testing::ChildProcess holder([&] {
    Result<LockFile> lock = LockFile::open(home.home());
    if (!lock || !lock->lock_exclusive()) {
      return 1;
    }
    locked.open();
    released.pass();
    return 0;
  });
  // Without this wait the check could run before the child has the lock and find it free.
  locked.pass();
  const CheckReport held = check_home(home.environment);
  // Has to come before wait(): the child ends only after passing this gate, so the other order
  // would leave both waiting for each other.
  released.open();
  EXPECT_EQ(holder.wait(), 0);
  EXPECT_TRUE(has_finding(held, {"FASTMOVE.LCK", "locked right now by another program", false}))
      << all_findings(held);
  // A lock in use is normal operation and must not turn into a failing exit status.
  EXPECT_EQ(held.exit_status(), 0);

  // The look released its own try at once: a recorder gets the lock.
  const CheckReport free = check_home(home.environment);
  // The child has ended by now, and its lock with it.
  EXPECT_TRUE(has_finding(free, {"FASTMOVE.LCK", "not locked right now", false}));
  Result<LockFile> lock = LockFile::open(home.home());
  ASSERT_TRUE(lock.ok());
  // An exclusive lock is the stricter try, so it would fail if the check had left a lock of either
  // kind behind.
  EXPECT_TRUE(lock->try_lock_exclusive().value());
}

TEST(HomeCheck, FilesTheRecorderMayNotWriteAreProblems) {
  if (const std::optional<std::string> why = testing::permission_bits_unavailable()) {
    GTEST_SKIP() << *why;
  }
  Home home;
  home.write("FASTMOVE.DAT", blank_leaderboard());
  home.write("Activity.002", "-----\r\n");
  // Not writable by its owner either, who may be the one running the test.
  std::filesystem::permissions(home.dir().path(), std::filesystem::perms(0555));
  home.dir().set_mode("FASTMOVE.DAT", std::filesystem::perms(0444));
  home.dir().set_mode("Activity.002", std::filesystem::perms(0));
  const int status = testing::run_in_child([&] {
    if (!testing::drop_root_privileges()) {
      return 2;
    }
    const CheckReport report = check_home(home.environment);
    const bool named =
        has_finding(report, {"FASTMOVE.DAT", "cannot be written: FASTMOVE fails on it", true}) &&
        // The reason is the system's, as the recorder's failure line would give it.
        has_finding(report, {"FASTMOVE.DAT", ": Permission denied); TopBoard still reads", true}) &&
        has_finding(report, {"Activity.002",
                             "cannot be read: the programs fail on it "
                             "(Permission denied)",
                             true}) &&
        has_finding(report, {"HOMEPATH", "is not writable", true}) &&
        has_finding(report, {"FASTMOVE.LCK", "which they cannot in this home directory", false});
    return named && report.exit_status() == 1 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

// A shared home: a file that the home's group may not write is named, since the
// nodes that run as other users of the group fail on it; a temporary file that a
// killed run left is shown with what becomes of it.
TEST(HomeCheck, NamesWhatTheHomesGroupCannotWriteAndLeftovers) {
  if (const std::optional<std::string> why = testing::permission_bits_unavailable()) {
    GTEST_SKIP() << *why;
  }
  using std::filesystem::perms;
  // Mode 0775, the shared home. The two file modes below are 0640 and 0660, so they differ in the
  // group's write bit alone.
  const perms shared =
      perms::owner_all | perms::group_all | perms::others_read | perms::others_exec;
  const perms owner_writes = perms::owner_read | perms::owner_write | perms::group_read;
  const perms group_writes = owner_writes | perms::group_write;
  Home home;
  std::filesystem::permissions(home.dir().path(), shared);
  home.write("FASTMOVE.DAT", blank_leaderboard());
  home.dir().set_mode("FASTMOVE.DAT", owner_writes);
  home.write("FASTMOVE.LCK", "");
  // The counterpart to the leaderboard: same home and group, but with group write, so it must stay
  // unmentioned.
  home.dir().set_mode("FASTMOVE.LCK", group_writes);
  // The leaderboard's name followed by ".new-" and sixteen hexadecimal digits, the form in which a
  // replaced file's temporary is recognised. It is fresh, so it is listed whatever its age.
  home.write("FASTMOVE.DAT.new-0123456789abcdef", "left");
  const CheckReport report = check_home(home.environment);
  const std::string group_text = "is not writable by the home directory's group";
  EXPECT_TRUE(has_finding(report, {"FASTMOVE.DAT", group_text, true})) << all_findings(report);
  EXPECT_FALSE(has_finding(report, {"FASTMOVE.LCK", group_text, true})) << all_findings(report);
  EXPECT_TRUE(has_finding(report, {"FASTMOVE.DAT",
                                   "FASTMOVE.DAT.new-0123456789abcdef is a temporary file of a "
                                   "run that ended before it was done",
                                   false}))
      << all_findings(report);

  home.dir().set_mode("FASTMOVE.DAT", group_writes);
  // Mode 0755: the group may still read and enter the home but no longer write to it.
  std::filesystem::permissions(home.dir().path(), perms::owner_all | perms::group_read |
                                                      perms::group_exec | perms::others_read |
                                                      perms::others_exec);
  // The lock file now has the mode that was reported for the leaderboard above. The home is the
  // only difference, so the missing finding is due to it.
  home.dir().set_mode("FASTMOVE.LCK", owner_writes);
  const CheckReport alone = check_home(home.environment);
  EXPECT_FALSE(has_finding(alone, {"FASTMOVE.LCK", group_text, true}))
      << "a home its group may not write is no shared home\n"
      << all_findings(alone);
}

// A configuration in a home its group may write could be anyone's of the group:
// the check says so, and names each file it names outside the home, which a run
// as root refuses. The same configuration in a home only its owner may write
// sends its files anywhere, with no word about it.
TEST(HomeCheck, NamesAConfigurationOthersCouldWriteAndTheFilesRootWouldRefuse) {
  if (const std::optional<std::string> why = testing::permission_bits_unavailable()) {
    GTEST_SKIP() << *why;
  }
  using std::filesystem::perms;
  const perms alone = perms::owner_all | perms::group_read | perms::group_exec |
                      perms::others_read | perms::others_exec;
  Home home;
  TempDir elsewhere;
  home.write("FASTMOVE.CFG", "OUTPUT=" + elsewhere.file("top.bbs") +
                                 "\r\nASCIIFILE=" + home.dir().file("TOP.ASC") + "\r\n");
  const std::string outside = "lies outside the home directory: a run as root refuses it";
  const std::string others = "so another user could write the configuration";

  std::filesystem::permissions(home.dir().path(), alone | perms::group_write);
  const CheckReport shared = check_home(home.environment);
  EXPECT_TRUE(has_finding(
      shared,
      {"FASTMOVE.CFG", home.dir().path().string() + " is writable by its group, " + others, false}))
      << all_findings(shared);
  EXPECT_TRUE(has_finding(shared, {"top.bbs", outside, true})) << all_findings(shared);
  EXPECT_FALSE(has_finding(shared, {"ASCIIFILE TOP.ASC", outside, true})) << all_findings(shared);

  std::filesystem::permissions(home.dir().path(), alone);
  const CheckReport own = check_home(home.environment);
  EXPECT_FALSE(has_finding(own, {"FASTMOVE.CFG", others, false})) << all_findings(own);
  EXPECT_FALSE(has_finding(own, {"top.bbs", outside, true})) << all_findings(own);
}

}  // namespace
}  // namespace fm
