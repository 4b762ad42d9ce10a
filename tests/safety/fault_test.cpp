// Platform failures beside a live BBS: a missing home directory, a leaderboard or
// lock file that may not be written or opened, a write that fails half-way or runs
// into a file-size limit, a display file that cannot be created, something other
// than a regular file at a system file's name. Each ends with exit status 1 and
// one line on standard error, 'PROGRAM: FILE: REASON', and leaves every file as it
// was: the old leaderboard and bulletin whole, a FIFO or link in its place, no
// short new file and no temporary file.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "bbs_files.h"
#include "built_programs.h"
#include "child_process.h"
#include "special_files.h"
#include "system_reasons.h"
#include "temp_dir.h"

namespace fm::testing {
namespace {

using std::filesystem::perms;

enum class Program { kRecorder, kBulletinMaker };

// A home with the configuration and a call of node 1 in speed class 6 (300 baud).
void write_home(const TempDir& home, const std::string& config = "MNPEXTRA=30\r\n") {
  home.write("FASTMOVE.CFG", config);
  CallSpec call;
  call.speed = "300";
  call.downloads = {{"Zmodem", "28"}};
  home.write("Activity.001", call_block(call));
}

// The fields follow the columns of the case table below, which matters more here than padding.
struct FaultCase {  // NOLINT(clang-analyzer-optin.performance.Padding)
  const char* name;
  Program program;
  // Prepares the home directory and the launch; gives the file the error must name.
  std::function<std::string(const TempDir& home, const TempDir& elsewhere, ProgramLaunch&)> set_up;
  std::string reason;
  bool needs_permission_bits = false;  // root must run the program as an ordinary user
  bool shows_listing = false;          // the bulletin failed after the listing was made
  // Why the fault cannot be made here, or nothing where it can.
  std::optional<std::string> (*unavailable)() = nullptr;
  friend void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }
};

const FaultCase kCases[] = {
    {"RecorderWithoutHomeDirectory", Program::kRecorder,
     [](const TempDir& home, const TempDir&, ProgramLaunch& launch) {
       launch = recorder_launch(home.home() + "gone/", 1);
       return home.home() + "gone/FASTMOVE.CFG";
     },
     missing_directory_reason()},
    {"BulletinMakerWithoutHomeDirectory", Program::kBulletinMaker,
     [](const TempDir& home, const TempDir& elsewhere, ProgramLaunch& launch) {
       launch = bulletin_launch(home.home() + "gone/", elsewhere.home());
       return home.home() + "gone/FASTMOVE.CFG";
     },
     missing_directory_reason()},
    {"ReadOnlyLeaderboard", Program::kRecorder,
     [](const TempDir& home, const TempDir&, ProgramLaunch& launch) {
       write_home(home);
       home.write("FASTMOVE.DAT", filled_leaderboard());
       home.set_mode("FASTMOVE.DAT", perms::owner_read | perms::group_read | perms::others_read);
       home.set_mode(".", perms::all);
       launch = recorder_launch(home.home(), 1);
       return home.file("FASTMOVE.DAT");
     },
     std::strerror(EACCES), true},
    {"LeaderboardThatIsADirectory", Program::kRecorder,
     [](const TempDir& home, const TempDir&, ProgramLaunch& launch) {
       write_home(home);
       std::filesystem::create_directory(home.file("FASTMOVE.DAT"));
       launch = recorder_launch(home.home(), 1);
       return home.file("FASTMOVE.DAT");
     },
     "Not a regular file"},
    {"LockFileThatCannotBeCreated", Program::kRecorder,
     [](const TempDir& home, const TempDir&, ProgramLaunch& launch) {
       write_home(home);
       home.write("FASTMOVE.DAT", filled_leaderboard());
       home.set_mode("FASTMOVE.DAT", perms::all);
       home.make_read_only();
       launch = recorder_launch(home.home(), 1);
       return home.file("FASTMOVE.LCK");
     },
     std::strerror(EACCES), true},
    {"WriteThatFailsHalfWayThroughTheClass", Program::kRecorder,
     [](const TempDir& home, const TempDir&, ProgramLaunch& launch) {
       write_home(home);
       // The file ends inside class 6; the limit would let a part of its write
       // through, where the new entry takes slot 1.
       home.write("FASTMOVE.DAT", blank_leaderboard().substr(0, 55 * kRecordBytes));
       launch = recorder_launch(home.home(), 1);
       launch.file_size_limit = class_begin(6) + 150;
       launch.ignored_signals = {file_size_signal()};  // so that the write fails with EFBIG
       return home.file("FASTMOVE.DAT");
     },
     std::strerror(EFBIG), false, false, file_size_limits_unavailable},
    {"NewLeaderboardThatDoesNotFit", Program::kRecorder,
     [](const TempDir& home, const TempDir&, ProgramLaunch& launch) {
       write_home(home);
       launch = recorder_launch(home.home(), 1);
       launch.file_size_limit = 1000;
       launch.ignored_signals = {file_size_signal()};
       return home.file("FASTMOVE.DAT");
     },
     std::strerror(EFBIG), false, false, file_size_limits_unavailable},
    // As under "ulimit -f 1": the old leaderboard itself is above the limit.
    // The call enters the blank class, so the leaderboard must be written anew.
    {"FileSizeLimitBelowTheLeaderboard", Program::kRecorder,
     [](const TempDir& home, const TempDir&, ProgramLaunch& launch) {
       write_home(home);
       home.write("FASTMOVE.DAT", blank_leaderboard());
       launch = recorder_launch(home.home(), 1);
       launch.file_size_limit = 1024;
       return home.file("FASTMOVE.DAT");
     },
     std::strerror(EFBIG), false, false, file_size_limits_unavailable},
    {"FileSizeLimitBelowTheBulletin", Program::kBulletinMaker,
     [](const TempDir& home, const TempDir& elsewhere, ProgramLaunch& launch) {
       write_home(home);
       home.write("FASTMOVE.DAT", filled_leaderboard());
       elsewhere.write("FASTMOVE.BBS", "@07@@CLS@The old bulletin\r\n");
       launch = bulletin_launch(home.home(), elsewhere.home());
       launch.file_size_limit = 1024;
       return std::string("FASTMOVE.BBS");
     },
     std::strerror(EFBIG), false, true, file_size_limits_unavailable},
    // A lock file of another user, mode 0600; one of mode 0000 stops its owner too.
    {"LockFileThatMayNotBeOpened", Program::kRecorder,
     [](const TempDir& home, const TempDir&, ProgramLaunch& launch) {
       write_home(home);
       home.write("FASTMOVE.DAT", filled_leaderboard());
       home.write("FASTMOVE.LCK", "");
       home.set_mode("FASTMOVE.LCK", perms::none);
       home.set_mode(".", perms::all);
       launch = recorder_launch(home.home(), 1);
       return home.file("FASTMOVE.LCK");
     },
     std::strerror(EACCES), true},
    {"ActivityLogThatIsAFifo", Program::kRecorder,
     [](const TempDir& home, const TempDir&, ProgramLaunch& launch) {
       write_home(home);
       std::filesystem::remove(home.file("Activity.001"));
       if (!make_fifo(home.file("Activity.001"))) {
         ADD_FAILURE() << "mkfifo failed";
       }
       launch = recorder_launch(home.home(), 1);
       return home.file("Activity.001");
     },
     "Not a regular file", false, false, special_files_unavailable},
    {"ActivityLogLinkedToADevice", Program::kRecorder,
     [](const TempDir& home, const TempDir&, ProgramLaunch& launch) {
       write_home(home);
       std::filesystem::remove(home.file("Activity.001"));
       std::filesystem::create_symlink("/dev/urandom", home.file("Activity.001"));
       launch = recorder_launch(home.home(), 1);
       return home.file("Activity.001");
     },
     "Not a regular file", false, false, special_files_unavailable},
    {"LeaderboardLinkedToADevice", Program::kRecorder,
     [](const TempDir& home, const TempDir&, ProgramLaunch& launch) {
       write_home(home);
       std::filesystem::create_symlink("/dev/zero", home.file("FASTMOVE.DAT"));
       launch = recorder_launch(home.home(), 1);
       return home.file("FASTMOVE.DAT");
     },
     "Not a regular file", false, false, special_files_unavailable},
    {"DisplayFileInAMissingDirectory", Program::kBulletinMaker,
     [](const TempDir& home, const TempDir& elsewhere, ProgramLaunch& launch) {
       std::string display = elsewhere.home() + "gone/Top.bbs";
       write_home(home, "OUTPUT=" + display + "\r\n");
       home.write("FASTMOVE.DAT", filled_leaderboard());
       launch = bulletin_launch(home.home(), elsewhere.home());
       return display;
     },
     missing_directory_reason()},
};

std::string program_name(Program program) {
  return program == Program::kRecorder ? "FASTMOVE" : "TopBoard";
}

class PlatformFailure : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PlatformFailure, EndsWithOneErrorLineAndStatusOneAndKeepsTheFiles) {
  const FaultCase& fault = GetParam();
  if (fault.unavailable != nullptr) {
    if (const std::optional<std::string> why = fault.unavailable()) {
      GTEST_SKIP() << *why;
    }
  }
  if (fault.needs_permission_bits) {
    if (const std::optional<std::string> why = permission_bits_unavailable()) {
      GTEST_SKIP() << *why;
    }
  }
  TempDir home;
  TempDir elsewhere;
  ProgramLaunch launch;
  const std::string failing_file = fault.set_up(home, elsewhere, launch);
  launch.as_ordinary_user = fault.needs_permission_bits;
  DirectoryEntries home_before = entries_of(home.path());
  const DirectoryEntries elsewhere_before = entries_of(elsewhere.path());

  const ProgramOutcome outcome = run_program(launch);

  EXPECT_EQ(outcome.exit_status, 1) << outcome.out;
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.err,
            program_name(fault.program) + ": " + failing_file + ": " + fault.reason + "\n");
  if (fault.program == Program::kRecorder) {
    // Nothing of the recorder's own follows the report: no closing banner.
    EXPECT_EQ(outcome.out.find("FASTMOVE Version"), std::string::npos) << outcome.out;
  } else if (!fault.shows_listing) {
    EXPECT_EQ(outcome.out.find("The fastest movers"), std::string::npos) << outcome.out;
  }
  // The lock file and the lock directory's spare are the only entries a failed
  // run may leave that were not there.
  home_before.emplace("FASTMOVE.LCK", std::pair(std::filesystem::file_type::regular, ""));
  DirectoryEntries home_after = entries_of(home.path());
  home_after.emplace("FASTMOVE.LCK", std::pair(std::filesystem::file_type::regular, ""));
  if (const auto spare = home_after.find("FASTMOVE.LKD.spare"); spare != home_after.end()) {
    EXPECT_EQ(spare->second.first, std::filesystem::file_type::directory);
    home_after.erase(spare);
  }
  EXPECT_EQ(home_after, home_before);
  EXPECT_EQ(entries_of(elsewhere.path()), elsewhere_before);
}

INSTANTIATE_TEST_SUITE_P(Faults, PlatformFailure, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a lock file (a home directory it may not write) the bulletin maker
// still reads the leaderboard and writes its bulletin elsewhere.
TEST(ReadOnlyHome, BulletinMakerStillWritesTheBulletin) {
  if (const std::optional<std::string> why = permission_bits_unavailable()) {
    GTEST_SKIP() << *why;
  }
  TempDir home;
  TempDir bulletin_dir;
  write_home(home);
  home.write("FASTMOVE.DAT", filled_leaderboard());
  home.make_read_only();
  bulletin_dir.set_mode(".", perms::all);
  ProgramLaunch launch = bulletin_launch(home.home(), bulletin_dir.home());
  launch.as_ordinary_user = true;

  const ProgramOutcome outcome = run_program(launch);

  ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_FALSE(home.exists("FASTMOVE.LCK"));
  const auto classes = shown_leaders(bulletin_dir.read("FASTMOVE.BBS"));
  ASSERT_EQ(classes.count(16800), 1u);
  EXPECT_EQ(classes.at(16800).size(), 10u);
  EXPECT_EQ(classes.at(16800).front(), (ShownLeader{"Old Caller", "Proto1", 191}));
}

// The bulletin maker takes no lock: a lock file that its user may not open (another
// user's, mode 0000) costs no bulletin.
TEST(LockFileOfAnotherUser, DoesNotStopTheBulletinMaker) {
  if (const std::optional<std::string> why = permission_bits_unavailable()) {
    GTEST_SKIP() << *why;
  }
  TempDir home;
  TempDir bulletin_dir;
  write_home(home);
  home.write("FASTMOVE.DAT", filled_leaderboard());
  home.write("FASTMOVE.LCK", "");
  home.set_mode("FASTMOVE.LCK", perms::none);
  home.set_mode(".", perms::all);
  bulletin_dir.set_mode(".", perms::all);
  ProgramLaunch launch = bulletin_launch(home.home(), bulletin_dir.home());
  launch.as_ordinary_user = true;

  const ProgramOutcome outcome = run_program(launch);

  ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(shown_leaders(bulletin_dir.read("FASTMOVE.BBS")).count(16800), 1u);
}

}  // namespace
}  // namespace fm::testing
