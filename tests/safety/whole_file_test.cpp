// The leaderboard and the bulletin are replaced whole. A reader that opens them at
// any moment (the BBS showing the bulletin to a caller, a sysop's tool listing the
// leaderboard) finds the old file or the new one, complete; and a program killed
// at any moment of its run leaves the old file or the new one, never a part.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "bbs_files.h"
#include "built_programs.h"
#include "platform/file.h"
#include "temp_dir.h"

namespace fm::testing {
namespace {

// The file's bytes as one open and read finds them; none when it is missing or
// cannot be read. Opened as the programs open their files, which on Windows lets
// another program replace a file while it is open.
std::optional<std::string> read_whole(const std::string& path) {
  Result<File> file = File::open_read(path);
  if (!file) {
    return std::nullopt;
  }
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const Result<std::size_t> count = file->read_at(bytes.size(), buffer);
    if (!count) {
      return std::nullopt;
    }
    if (count.value() == 0) {
      return bytes;
    }
    bytes.append(buffer, count.value());
  }
}

// The log as it stands after round r: one call at 16800, faster than the last.
std::string log_of_round(int round) {
  CallSpec call;
  call.caller = "CALLER " + std::to_string(round);
  call.downloads = {{"Zmodem", std::to_string(1000 + 10 * round)}};
  return call_block(call);
}

void write_home(const TempDir& home) {
  home.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  home.write("FASTMOVE.DAT", filled_leaderboard());
}

// One round of the BBS's day: the newest call merged, then the bulletin made.
void play_round(const TempDir& home, int round) {
  home.write("Activity.001.new", log_of_round(round));
  std::filesystem::rename(home.file("Activity.001.new"), home.file("Activity.001"));
  for (const ProgramLaunch& launch :
       {recorder_launch(home.home(), 1), bulletin_launch(home.home(), home.path().string())}) {
    const ProgramOutcome outcome = run_program(launch);
    ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
  }
}

// In a thread of its own, beside the programs' processes: reads both files over
// and over until the test says stop; counts the reads that found neither a version
// the rounds produce nor a missing file where none was made yet.
int read_until_stopped(const std::atomic<bool>& stop, const TempDir& home,
                       const std::set<std::string>& leaderboards,
                       const std::set<std::string>& bulletins) {
  int wrong = 0;
  while (!stop.load() && wrong < 100) {
    const std::optional<std::string> leaderboard = read_whole(home.file("FASTMOVE.DAT"));
    const std::optional<std::string> bulletin = read_whole(home.file("FASTMOVE.BBS"));
    wrong += !leaderboard || leaderboards.count(*leaderboard) == 0;
    wrong += !bulletin || bulletins.count(*bulletin) == 0;
  }
  return wrong;
}

TEST(WholeFiles, ReadersFindTheOldFileOrTheNewOneNeverAPart) {
  constexpr int kRounds = 60;
  // Every version of the two files, from the same rounds with nobody reading.
  TempDir quiet;
  write_home(quiet);
  std::set<std::string> leaderboards = {filled_leaderboard()};
  std::set<std::string> bulletins;
  for (int round = 0; round <= kRounds; ++round) {
    play_round(quiet, round);
    leaderboards.insert(quiet.read("FASTMOVE.DAT"));
    bulletins.insert(quiet.read("FASTMOVE.BBS"));
  }
  ASSERT_EQ(bulletins.size(), kRounds + 1u) << "every round must change the bulletin";

  TempDir home;
  write_home(home);
  play_round(home, 0);
  std::atomic<bool> stop = false;
  int wrong = 0;
  std::thread reader([&] { wrong = read_until_stopped(stop, home, leaderboards, bulletins); });
  for (int round = 1; round <= kRounds; ++round) {
    play_round(home, round);
  }
  stop = true;
  reader.join();
  EXPECT_EQ(wrong, 0) << "reads that found an empty, partial or mixed file";
  EXPECT_EQ(home.read("FASTMOVE.DAT"), quiet.read("FASTMOVE.DAT"));
}

struct KillCase {
  const char* name;
  std::function<ProgramLaunch(const TempDir& home)> set_up;  // the home before the run
  const char* file;                                          // the file the run replaces
  friend void PrintTo(const KillCase& kill, std::ostream* out) { *out << kill.name; }
};

const KillCase kKillCases[] = {
    // The first call of a new BBS: the run creates the leaderboard.
    {"RecorderCreatingTheLeaderboard",
     [](const TempDir& home) {
       home.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
       home.write("Activity.001", log_of_round(1));
       return recorder_launch(home.home(), 1);
     },
     "FASTMOVE.DAT"},
    {"RecorderReplacingTheLeaderboard",
     [](const TempDir& home) {
       write_home(home);
       home.write("Activity.001", log_of_round(1));
       return recorder_launch(home.home(), 1);
     },
     "FASTMOVE.DAT"},
    {"BulletinMakerReplacingTheBulletin",
     [](const TempDir& home) {
       write_home(home);
       home.write("FASTMOVE.BBS", "@07@@CLS@The old bulletin\r\n");
       return bulletin_launch(home.home(), home.path().string());
     },
     "FASTMOVE.BBS"},
};

class KilledRun : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledRun, LeavesTheOldFileOrTheNewOne) {
  const KillCase& kill = GetParam();
  TempDir finished;
  const ProgramLaunch launch = kill.set_up(finished);
  const std::optional<std::string> before = read_whole(finished.file(kill.file));
  const auto started = std::chrono::steady_clock::now();
  const ProgramOutcome whole_run = run_program(launch);
  const auto run_time = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(whole_run.exit_status, 0) << whole_run.err;
  const std::string new_file = finished.read(kill.file);
  ASSERT_NE(before, new_file) << "a whole run must replace the file";

  std::mt19937 random(1993);
  std::uniform_int_distribution<long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(run_time).count());
  int killed = 0;
  for (int attempt = 0; attempt < 200; ++attempt) {
    TempDir home;
    RunningProgram program(kill.set_up(home));
    const std::optional<std::string> old_file = read_whole(home.file(kill.file));
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    program.kill();
    killed += program.wait().signal == kKillSignal;

    const std::optional<std::string> left = read_whole(home.file(kill.file));
    // An empty leaderboard counts as none, as both programs read it.
    const bool as_before = left == old_file || (!old_file && left && left->empty());
    EXPECT_TRUE(as_before || left == new_file)
        << "attempt " << attempt << ": " << (left ? left->size() : 0) << " bytes";
  }
  EXPECT_GT(killed, 0) << "no run was killed before its end";
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledRun, ::testing::ValuesIn(kKillCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fm::testing
