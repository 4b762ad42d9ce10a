// Platform failures beside a live BBS: a missing home directory, a leaderboard or
// lock file that may not be written, a write that fails half-way, a display file
// that cannot be created. Each ends with exit status 1 and one line on standard
// error, 'PROGRAM: FILE: REASON', and loses nothing that was in the files.

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "bbs_files.h"
#include "built_programs.h"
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

struct FaultCase {
  const char* name;
  Program program;
  // Prepares the home directory and the launch; gives the file the error must name.
  std::function<std::string(const TempDir& home, const TempDir& elsewhere, ProgramLaunch&)> set_up;
  std::string reason;
  bool needs_permission_bits = false;  // root must run the program as an ordinary user
  friend void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }
};

const FaultCase kCases[] = {
    {"RecorderWithoutHomeDirectory", Program::kRecorder,
     [](const TempDir& home, const TempDir&, ProgramLaunch& launch) {
       launch = recorder_launch(home.home() + "gone/", 1);
       return home.home() + "gone/FASTMOVE.CFG";
     },
     std::strerror(ENOENT)},
    {"BulletinMakerWithoutHomeDirectory", Program::kBulletinMaker,
     [](const TempDir& home, const TempDir& elsewhere, ProgramLaunch& launch) {
       launch = bulletin_launch(home.home() + "gone/", elsewhere.home());
       return home.home() + "gone/FASTMOVE.CFG";
     },
     std::strerror(ENOENT)},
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
       // The file ends inside class 6; the limit lets a part of its write through.
       home.write("FASTMOVE.DAT", filled_leaderboard().substr(0, 55 * kRecordBytes));
       launch = recorder_launch(home.home(), 1);
       launch.file_size_limit = class_begin(6) + 150;
       launch.ignored_signals = {SIGXFSZ};  // so that the write fails with EFBIG
       return home.file("FASTMOVE.DAT");
     },
     std::strerror(EFBIG)},
    {"NewLeaderboardThatDoesNotFit", Program::kRecorder,
     [](const TempDir& home, const TempDir&, ProgramLaunch& launch) {
       write_home(home);
       launch = recorder_launch(home.home(), 1);
       launch.file_size_limit = 1000;
       launch.ignored_signals = {SIGXFSZ};
       return home.file("FASTMOVE.DAT");
     },
     std::strerror(EFBIG)},
    {"DisplayFileInAMissingDirectory", Program::kBulletinMaker,
     [](const TempDir& home, const TempDir& elsewhere, ProgramLaunch& launch) {
       const std::string display = elsewhere.home() + "gone/Top.bbs";
       write_home(home, "OUTPUT=" + display + "\r\n");
       home.write("FASTMOVE.DAT", filled_leaderboard());
       launch = bulletin_launch(home.home(), elsewhere.home());
       return display;
     },
     std::strerror(ENOENT)},
};

std::string program_name(Program program) {
  return program == Program::kRecorder ? "FASTMOVE" : "TopBoard";
}

class PlatformFailure : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PlatformFailure, EndsWithOneErrorLineAndStatusOneAndKeepsTheFiles) {
  const FaultCase& fault = GetParam();
  TempDir home;
  TempDir elsewhere;
  ProgramLaunch launch;
  const std::string failing_file = fault.set_up(home, elsewhere, launch);
  if (fault.needs_permission_bits && ::geteuid() == 0) {
    launch.as_ordinary_user = true;
  }
  const std::optional<std::string> leaderboard_before =
      home.exists("FASTMOVE.DAT") && !std::filesystem::is_directory(home.file("FASTMOVE.DAT"))
          ? std::optional(home.read("FASTMOVE.DAT"))
          : std::nullopt;

  const ProgramOutcome outcome = run_program(launch);

  EXPECT_EQ(outcome.exit_status, 1) << outcome.out;
  EXPECT_EQ(outcome.err,
            program_name(fault.program) + ": " + failing_file + ": " + fault.reason + "\n");
  if (fault.program == Program::kRecorder) {
    // Nothing of the recorder's own follows the report: no closing banner.
    EXPECT_EQ(outcome.out.find("FASTMOVE Version"), std::string::npos) << outcome.out;
  } else {
    EXPECT_EQ(outcome.out.find("The fastest movers"), std::string::npos) << outcome.out;
  }
  if (leaderboard_before) {
    const std::string after = home.read("FASTMOVE.DAT");
    for (const int changed : changed_classes(*leaderboard_before, after)) {
      EXPECT_EQ(changed, 6) << "only the class being written may have changed";
    }
    EXPECT_EQ(after.size(), leaderboard_before->size());
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, PlatformFailure, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a lock file (a home directory it may not write) the bulletin maker
// still reads the leaderboard and writes its bulletin elsewhere.
TEST(ReadOnlyHome, BulletinMakerStillWritesTheBulletin) {
  TempDir home;
  TempDir bulletin_dir;
  write_home(home);
  home.write("FASTMOVE.DAT", filled_leaderboard());
  home.make_read_only();
  bulletin_dir.set_mode(".", perms::all);
  ProgramLaunch launch = bulletin_launch(home.home(), bulletin_dir.home());
  launch.as_ordinary_user = ::geteuid() == 0;

  const ProgramOutcome outcome = run_program(launch);

  ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_FALSE(home.exists("FASTMOVE.LCK"));
  const auto classes = shown_leaders(bulletin_dir.read("FASTMOVE.BBS"));
  ASSERT_EQ(classes.count(16800), 1u);
  EXPECT_EQ(classes.at(16800).size(), 10u);
  EXPECT_EQ(classes.at(16800).front(), (ShownLeader{"Old Caller", "Proto1", 191}));
}

}  // namespace
}  // namespace fm::testing
