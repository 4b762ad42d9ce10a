// How FMWATCH starts and ends: a home it cannot watch ends the start with the fix,
// a home with no log yet is watched on, and closing its terminal is a stop.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "watch_run.h"

namespace fm::testing {
namespace {

using namespace std::chrono_literals;

TEST(WatcherStart, AHomeNamedWithoutItsFinalSeparatorEndsTheStartWithTheFix) {
  const TempDir dir;
  const std::string home = dir.path().string();
  ProgramLaunch launch;
  launch.binary = FMWATCH_BINARY;
  launch.environment = {{"HOMEPATH", home}};
  RunningProgram program(launch);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!program.finished() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  if (!program.finished()) {
    program.kill();
    program.wait();
    FAIL() << "the watch of nothing went on";
  }
  const ProgramOutcome outcome = program.wait();
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.err,
            "FMWATCH: " + home +
                ": names a directory, but does not end with \"/\": write HOMEPATH=" + home + "/\n");
  EXPECT_EQ(outcome.out, "");
}

// A new BBS has no log yet: one warning, and the first log that appears is taken whole.
TEST(WatcherStart, AHomeWithNoLogYetIsOneWarningAndTheFirstLogIsTaken) {
  Bbs watched;
  Bbs by_hand;
  std::filesystem::remove(watched.home.path() / "Activity.001");
  Watch watch(watched, kQuick);
  EXPECT_EQ(told(watch.lines()[0]),
            "watching " + watched.home.home() + " (HOMEPATH): 0 activity logs");
  ASSERT_TRUE(watch.wait_for_error_lines(1));
  EXPECT_EQ(watch.error_lines()[0].substr(0, 10 + watched.home.home().size()),
            "FMWATCH: " + watched.home.home() + ":");

  const std::string call = call_block(call_on(1, "VERY FIRST", "14400", "1500"));
  watched.home.write("Activity.001", call);
  by_hand.home.write("Activity.001", call);
  run_by_hand(by_hand, 1);
  ASSERT_TRUE(watch.wait_for_lines(2));
  EXPECT_EQ(told(watch.lines()[1]).substr(0, 21), "node 001: Very First,");
  expect_files_as_by_hand(watched, by_hand);
  EXPECT_EQ(watch.error_lines().size(), 1U);
}

// A service's journal shows which directory is watched, why, and when the watch ended.
TEST(WatcherStart, WithoutHomepathTheWorkingDirectoryIsWatchedAndTheLinesSaySo) {
  if (const std::optional<std::string> why = stop_signals_unavailable()) {
    GTEST_SKIP() << *why;
  }
  Bbs watched;
  Watch watch(watched, kQuick, HomeGiven::kWorkingDirectory);
  const std::string home = std::filesystem::canonical(watched.home.path()).string() + "/";
  EXPECT_EQ(told(watch.lines()[0]),
            "watching " + home + " (the working directory, as HOMEPATH is unset): 1 activity log");
  EXPECT_EQ(watch.stop(termination_signal()).exit_status, 0);
  const std::vector<std::string> lines = watch.lines();
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(told(lines[1]), "stopped watching " + home);
}

TEST(WatcherStart, ClosingItsTerminalEndsTheWatchLikeAStop) {
  const std::optional<int> hangup = hangup_signal();
  if (!hangup) {
    GTEST_SKIP() << "no hangup signal on this system";
  }
  if (const std::optional<std::string> why = stop_signals_unavailable()) {
    GTEST_SKIP() << *why;
  }
  Bbs watched;
  Watch watch(watched, kQuick);
  const ProgramOutcome ended = watch.stop(*hangup);
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(ended.exit_status, 0);
}

}  // namespace
}  // namespace fm::testing
