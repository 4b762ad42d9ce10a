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

std::string expected(const std::string& name) {
  std::ifstream in(std::filesystem::path(EXPECTED_DIR) / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
  struct Step {
    const char* name;
    ProgramLaunch launch;
    const char* screen;  // expected plain output
  };
  const std::vector<Step> steps = {
      {"node 1", whole_log(1), "FASTMOVE-1.out"},
      {"node 2", whole_log(2), "FASTMOVE-2.out"},
      {"node 3", whole_log(3), "FASTMOVE-3.out"},
      {"bulletin", bulletin_launch(home_.home(), home_.path().string()), "TopBoard.out"},
  };
  for (const Step& step : steps) {
    const ProgramOutcome outcome = run_program(step.launch);
    EXPECT_EQ(outcome.exit_status, 0) << step.name;
    EXPECT_EQ(outcome.err, "") << step.name;
    EXPECT_EQ(outcome.out, expected(step.screen)) << step.name;
  }
  EXPECT_EQ(home_.read("FASTMOVE.DAT"), expected("FASTMOVE.DAT"));
  EXPECT_EQ(home_.read("FASTMOVE.BBS"), expected("FASTMOVE.BBS"));
}

}  // namespace
}  // namespace fm::testing
