// Both built programs asked --help, --version and --check with the BBS's environment
// set, on copies of the example home directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "built_programs.h"
#include "program_run.h"
#include "special_files.h"
#include "temp_dir.h"

namespace fm::testing {
namespace {

namespace fs = std::filesystem;

// A copy of the example home directory.
class ExampleHome : public TempDir {
 public:
  ExampleHome() {
    // The walk does not go into subdirectories, and copy_file throws on an entry that is a
    // directory, so the examples must lie flat.
    for (const fs::directory_entry& entry : fs::directory_iterator(EXAMPLES_DIR)) {
      fs::copy_file(entry.path(), path() / entry.path().filename());
    }
  }
};

// Each program with the environment the BBS gives node 1, in the home directory.
std::vector<ProgramLaunch> both_programs(const TempDir& home, std::vector<std::string> arguments) {
  // The recorder gets the arguments before they are moved into the bulletin's launch below; the
  // other way round it could be left with none. It also comes first in the result, which a test
  // that takes front() relies on.
  ProgramLaunch recorder = recorder_launch(home.home(), 1, arguments);
  recorder.working_directory = home.path().string();
  ProgramLaunch bulletin = bulletin_launch(home.home(), home.path().string());
  bulletin.arguments = std::move(arguments);
  return {recorder, bulletin};
}

std::string program_name(const ProgramLaunch& launch) {
  return fs::path(launch.binary).stem().string();  // without ".exe" on Windows
}

// Splits at each line feed and drops it. A line feed at the very end adds no empty line, so back()
// is the last line printed; empty text gives no lines at all.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Every entry below the directory: its kind, rights, size, modification time and bytes.
std::map<std::string, std::string> snapshot(const fs::path& directory) {
  // Keyed by the path relative to the directory, so the order of the walk does not matter, and
  // comparing two maps shows a file added, removed or renamed as well as one changed.
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
    // Looks at a symbolic link itself, not at what it points to.
    const fs::file_status status = entry.symlink_status();
    std::ostringstream state;
    state << static_cast<int>(status.type()) << " " << static_cast<int>(status.permissions()) << " "
          << entry.last_write_time().time_since_epoch().count();
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      // The bytes must come last: an empty file inserts no characters, which sets failbit on the
      // stream, and anything written after that would be lost. What is already in the stream stays
      // readable.
      state << " " << entry.file_size() << " " << in.rdbuf();
    }
    entries[fs::relative(entry.path(), directory).string()] = state.str();
  }
  return entries;
}

TEST(CheckOptions, HelpAndVersionAnswerWithoutARun) {
  const ExampleHome home;
  const auto before = snapshot(home.path());
  for (const ProgramLaunch& launch : both_programs(home, {"--help"})) {
    const ProgramOutcome outcome = run_program(launch);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out.starts_with("Usage: " + program_name(launch) + " ")) << outcome.out;
    EXPECT_NE(outcome.out.find(program_name(launch) + " --check"), std::string::npos);
    for (const std::string& line : lines_of(outcome.out)) {
      EXPECT_LE(line.size(), 80U) << line;
    }
  }
  for (const ProgramLaunch& launch : both_programs(home, {"--version"})) {
    const ProgramOutcome outcome = run_program(launch);
    EXPECT_EQ(outcome.exit_status, 0);
    // The banner's own version is told apart from the package's.
    const std::string banner = program_name(launch) == "TopBoard" ? "1.4" : "1.7";
    EXPECT_EQ(outcome.out, program_name(launch) +
                               " (" PROJECT_NAME ") " PROJECT_VERSION
                               "\nPackage version " PROJECT_VERSION "; " +
                               program_name(launch) +
                               "'s own version, which its banner shows: " + banner + "\n");
  }
  // No after-call run took place: it would have written the leaderboard and the lock file.
  EXPECT_EQ(snapshot(home.path()), before);
}

TEST(CheckOptions, AnOptionWithMoreArgumentsIsTheRecordersOwnCommandTail) {
  const ExampleHome home;
  // Only the recorder is run, the first of the two launches. Its banner and the leaderboard file
  // show that a second argument turns --check into an ordinary run.
  const ProgramOutcome outcome = run_program(both_programs(home, {"--check", "3"}).front());
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_NE(outcome.out.find("FASTMOVE Version 1.7"), std::string::npos) << outcome.out;
  EXPECT_TRUE(home.exists("FASTMOVE.DAT"));
}

TEST(CheckOptions, BothProgramsFindTheSameAndTheExampleHomeHealthy) {
  const ExampleHome home;
  std::vector<std::string> outputs;
  for (const ProgramLaunch& launch : both_programs(home, {"--check"})) {
    const ProgramOutcome outcome = run_program(launch);
    EXPECT_EQ(outcome.exit_status, 0) << outcome.out;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(lines_of(outcome.out).back(), "No problems found");
    outputs.push_back(outcome.out);
  }
  // Compared whole, so the two programs must agree on every line of the report, not just on the
  // verdict.
  EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(CheckOptions, ABrokenHomeGivesTheLineAndItsFixAndExitStatusOne) {
  const ExampleHome home;
  std::string config = home.read("FASTMOVE.CFG");
  // 9 is the length of SHOWTOP=5. If the example no longer held that text, find would give npos
  // and replace would throw, so the test cannot go on with an undamaged file.
  config.replace(config.find("SHOWTOP=5"), 9, "SHOWTOP = 5");
  home.write("FASTMOVE.CFG", config);
  for (const ProgramLaunch& launch : both_programs(home, {"--check"})) {
    const ProgramOutcome outcome = run_program(launch);
    EXPECT_EQ(outcome.exit_status, 1);
    const std::vector<std::string> lines = lines_of(outcome.out);
    // Looks for a line equal to the whole text, not for a part of one. The space after SHOWTOP is
    // the one separator, which leaves "= 5" as the value, reported as 0.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "FASTMOVE.CFG:13: \"SHOWTOP = 5\" sets SHOWTOP to 0; the value starts "
                        "after one separator character; write SHOWTOP=5"),
              lines.end())
        << outcome.out;
    EXPECT_EQ(lines.back(), "1 problem found: FASTMOVE.CFG:13");
  }
}

TEST(CheckOptions, TheCheckChangesNoFileOfTheHome) {
  const ExampleHome home;
  // The programs' own probe would delete these, and a run would create the lock file.
  home.write("FASTMOVE.DAT", "");
  // With these entries the check has problems to report, hence exit status 1 below: the home must
  // stay unchanged on that path too, not only when it is healthy.
  home.write("Activity.003", "");
  fs::create_directory(home.path() / "FILES");
  home.write("FILES/README", "x");
  ASSERT_FALSE(home.exists("FASTMOVE.LCK"));
  // Taken after the last write to the home, since the snapshot holds modification times as well as
  // contents.
  const auto before = snapshot(home.path());
  for (const ProgramLaunch& launch : both_programs(home, {"--check"})) {
    const ProgramOutcome outcome = run_program(launch);
    EXPECT_EQ(outcome.exit_status, 1) << outcome.out;
    // Compared after each program, so that a failure names the one that made the change.
    EXPECT_EQ(snapshot(home.path()), before) << program_name(launch);
  }
  EXPECT_FALSE(home.exists("FASTMOVE.LCK"));
}

// On a file system mounted read-only the check gives the reason the programs
// fail with there, not the one of a file they may not write.
TEST(CheckOptions, ARead_OnlyFileSystemIsNamedAsSuch) {
  const ExampleHome home;
  home.write("FASTMOVE.DAT", std::string(3420, ' '));
  home.write("FASTMOVE.LCK", "");
  home.write("FASTMOVE.BBS", "x");
  if (const std::optional<std::string> reason = mount_read_only(home.path().string())) {
    GTEST_SKIP() << *reason;
  }
  struct Unmount {
    const ExampleHome& home;
    ~Unmount() { unmount_read_only(home.path().string()); }
  } unmount{home};
  const ProgramOutcome outcome = run_program(both_programs(home, {"--check"}).front());
  EXPECT_EQ(outcome.exit_status, 1);
  for (const std::string_view label :
       {"HOMEPATH: ", "FASTMOVE.DAT: ", "FASTMOVE.LCK: ", "FASTMOVE.BBS: "}) {
    const std::vector<std::string> lines = lines_of(outcome.out);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [label](const std::string& line) {
                             return line.starts_with(label) &&
                                    line.find("Read-only file system)") != std::string::npos;
                           }),
              lines.end())
        << label << "\n"
        << outcome.out;
  }
  EXPECT_EQ(outcome.out.find("Permission denied"), std::string::npos) << outcome.out;
}

}  // namespace
}  // namespace fm::testing
