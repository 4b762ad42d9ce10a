// A terminal that misbehaves costs at most what the screen shows. Started with its
// standard descriptors closed, a program must not let its own files take their
// places, where the screen would be written into them; writing into a pipe whose
// reader has gone, or onto a full device, it finishes its work and then reports
// the console's failure. Either way the files end exactly as after a run on an
// ordinary console.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bbs_files.h"
#include "built_programs.h"
#include "system_reasons.h"
#include "temp_dir.h"

namespace fm::testing {
namespace {

enum class Program { kRecorder, kBulletinMaker };

// Enough calls of node 1 that their reports overflow the console's buffer while
// the merge is still going on. The newest one, at 16800, beats the old entries,
// and its downloads alone fill more than a screen.
std::string many_calls() {
  static constexpr const char* kSpeeds[] = {"16800", "14400", "9600", "2400", "1200", "300"};
  static constexpr int kNominal[] = {1680, 1440, 960, 240, 120, 30};
  std::string log;
  for (int i = 0; i < 1201; ++i) {
    const std::size_t speed = static_cast<std::size_t>(i % 6);
    CallSpec call;
    call.caller = "CALLER " + std::to_string(i % 37);
    call.speed = kSpeeds[speed];
    call.downloads = {{"Zmodem", std::to_string(kNominal[speed] * (60 + i % 40) / 100)},
                      {"Ymodem-" + std::to_string(i % 9), std::to_string(kNominal[speed] / 2)}};
    if (i == 1200) {
      for (int more = 0; more < 40; ++more) {
        call.downloads.push_back({"Kermit-" + std::to_string(more), "900"});
      }
    }
    log += call_block(call);
  }
  return log;
}

void write_home(const TempDir& home) {
  static const std::string kLog = many_calls();
  home.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  home.write("Activity.001", kLog);
  home.write("FASTMOVE.DAT", filled_leaderboard());
}

ProgramLaunch launch_in(const TempDir& home, Program program, bool whole_log) {
  if (program == Program::kBulletinMaker) {
    return bulletin_launch(home.home(), home.path().string());
  }
  return recorder_launch(home.home(), 1,
                         whole_log ? std::vector<std::string>{"1"} : std::vector<std::string>{});
}

struct StreamCase {
  const char* name;
  Program program;
  bool whole_log;
  std::function<void(ProgramLaunch&)> fault;
  int exit_status;
  std::string err;
  friend void PrintTo(const StreamCase& stream, std::ostream* out) { *out << stream.name; }
};

const StreamCase kCases[] = {
    // The lock file and the leaderboard would take descriptors 0 and 1.
    {"StdinAndStdoutClosed", Program::kRecorder, true,
     [](ProgramLaunch& launch) {
       launch.input = Channel::closed();
       launch.output = Channel::closed();
     },
     0, ""},
    // The lock file would take descriptor 1 and get the screen.
    {"StdoutClosed", Program::kRecorder, false,
     [](ProgramLaunch& launch) { launch.output = Channel::closed(); }, 0, ""},
    {"AllThreeClosed", Program::kRecorder, true,
     [](ProgramLaunch& launch) {
       launch.input = Channel::closed();
       launch.output = Channel::closed();
       launch.error = Channel::closed();
     },
     0, ""},
    // As under "FASTMOVE 1 | head -c 100".
    {"OutputIntoABrokenPipe", Program::kRecorder, true,
     [](ProgramLaunch& launch) { launch.output = Channel::broken_pipe(); }, 1,
     "FASTMOVE: standard output: " + broken_pipe_reason() + "\n"},
    {"BulletinIntoABrokenPipe", Program::kBulletinMaker, false,
     [](ProgramLaunch& launch) { launch.output = Channel::broken_pipe(); }, 1,
     "TopBoard: standard output: " + broken_pipe_reason() + "\n"},
    {"OutputOntoAFullDevice", Program::kRecorder, false,
     [](ProgramLaunch& launch) { launch.output = Channel::file("/dev/full"); }, 1,
     "FASTMOVE: standard output: " + device_full_reason() + "\n"},
};

class ConsoleFault : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ConsoleFault, CostsNothingButTheScreen) {
  const StreamCase& fault = GetParam();
  TempDir home;
  TempDir ordinary;
  write_home(home);
  write_home(ordinary);
  ProgramLaunch launch = launch_in(home, fault.program, fault.whole_log);
  fault.fault(launch);

  const ProgramOutcome outcome = run_program(launch);
  const ProgramOutcome on_a_console =
      run_program(launch_in(ordinary, fault.program, fault.whole_log));

  ASSERT_EQ(on_a_console.exit_status, 0) << on_a_console.err;
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exit_status, fault.exit_status);
  EXPECT_EQ(outcome.err, fault.err);
  // The lock file among them, empty as ever.
  const DirectoryEntries entries = entries_of(home.path());
  const DirectoryEntries expected = entries_of(ordinary.path());
  ASSERT_EQ(entries.size(), expected.size());
  for (const auto& [name, entry] : expected) {
    ASSERT_EQ(entries.count(name), 1u) << name;
    EXPECT_EQ(entries.at(name), entry) << name;
  }
  if (fault.program == Program::kRecorder) {
    EXPECT_NE(home.read("FASTMOVE.DAT"), filled_leaderboard()) << "the run merged nothing";
  } else {
    EXPECT_TRUE(home.exists("FASTMOVE.BBS"));
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, ConsoleFault, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fm::testing
