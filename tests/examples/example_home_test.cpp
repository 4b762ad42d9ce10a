// The example home directory taken through a day's evening: the whole log of
// each node recorded, then the bulletin made. The leaderboard, the bulletin and
// every plain screen must be byte for byte what they are on every system, so the
// same expected files serve the POSIX and the Windows build.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "built_programs.h"
#include "temp_dir.h"

namespace fm::testing {
namespace {

std::string file_in(const std::filesystem::path& directory, const std::string& name) {
  std::ifstream in(directory / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string expected(const std::string& name) {
  return file_in(EXPECTED_DIR, name);
}

// A run of a program and the plain screen it must give, read from a file of expected/.
struct Step {
  const char* name;
  ProgramLaunch launch;
  const char* screen;
};

// Each step run in turn, each ending well with its screen.
void expect_screens(const std::vector<Step>& steps, const std::filesystem::path& expected_dir) {
  for (const Step& step : steps) {
    const ProgramOutcome outcome = run_program(step.launch);
    EXPECT_EQ(outcome.exit_status, 0) << step.name;
    EXPECT_EQ(outcome.err, "") << step.name;
    EXPECT_EQ(outcome.out, file_in(expected_dir, step.screen)) << step.name;
  }
}

class ExampleHome : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"FASTMOVE.CFG", "Activity.001", "Activity.002", "Activity.003"}) {
      std::filesystem::copy_file(std::filesystem::path(EXAMPLES_DIR) / name, home_.path() / name);
    }
  }

  // A sysop's run of the whole log of a node: HOMEPATH and the node number only.
  ProgramLaunch whole_log(int node) const {
    ProgramLaunch launch;
    launch.binary = recorder_binary();
    launch.arguments = {std::to_string(node)};
    launch.environment = {{"HOMEPATH", home_.home()}};
    return launch;
  }

  TempDir home_;
};

TEST_F(ExampleHome, GivesTheSameFilesAndScreensOnEverySystem) {
  expect_screens(
      {
          {"node 1", whole_log(1), "FASTMOVE-1.out"},
          {"node 2", whole_log(2), "FASTMOVE-2.out"},
          {"node 3", whole_log(3), "FASTMOVE-3.out"},
          {"bulletin", bulletin_launch(home_.home(), home_.path().string()), "TopBoard.out"},
      },
      EXPECTED_DIR);
  EXPECT_EQ(home_.read("FASTMOVE.DAT"), expected("FASTMOVE.DAT"));
  EXPECT_EQ(home_.read("FASTMOVE.BBS"), expected("FASTMOVE.BBS"));
}

std::string todays_file(const std::string& name) {
  return file_in(TODAYS_CALLS_DIR, name);
}

// Today's calls (57600, 38400, 115200, 2400, 33600, 19200, local; rates at and above
// the cap) without CLASSES: every byte the programs write and show is what the
// build before CLASSES wrote, the broken class of all other speeds included.
TEST(TodaysCallsWithoutClasses, GiveTheFilesAndScreensOfTheBuildBeforeClasses) {
  TempDir home;
  home.write("FASTMOVE.CFG", todays_file("FASTMOVE.CFG"));
  home.write("Activity.001", todays_file("Activity.001"));
  ProgramLaunch whole_log;
  whole_log.binary = recorder_binary();
  whole_log.arguments = {"1"};
  whole_log.environment = {{"HOMEPATH", home.home()}};
  expect_screens({{"whole log", whole_log, "FASTMOVE-1.out"},
                  {"after a call", recorder_launch(home.home(), 1), "FASTMOVE-after.out"},
                  {"bulletin", bulletin_launch(home.home(), home.path().string()), "TopBoard.out"}},
                 std::filesystem::path(TODAYS_CALLS_DIR) / "expected");
  for (const char* file :
       {"FASTMOVE.DAT", "FASTMOVE.BBS", "TOP.ANS", "TOP.UTF", "TOP.ASC", "TOP.HTM", "TOP.JSN"}) {
    EXPECT_EQ(home.read(file), todays_file(std::string("expected/") + file)) << file;
  }
}

}  // namespace
}  // namespace fm::testing
