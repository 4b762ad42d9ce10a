// Which blocks FMWATCH takes when: a block closed by the next one's separator line
// at once, the last block once the log settles at a line end, the logs of nodes
// only, the calls of several logs in the order they were written, and a long
// stretch of blocks in the recorder's holds; each compared with FASTMOVE run by
// hand after each call.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "built_programs.h"
#include "watch_run.h"

namespace fm::testing {
namespace {

using namespace std::chrono_literals;

// Long enough for several polls and settle times of kQuick.
constexpr auto kQuiet = 1s;

// A caller's block, and the block that closes it: what the BBS writes when the node
// is ready for the next caller.
std::string closed_call(int node, const std::string& caller, const std::string& rate) {
  return call_block(call_on(node, caller, "14400", rate)) + node_start_block(node);
}

// The same given to FASTMOVE by hand: run after the call, before the node restarts.
void closed_call_by_hand(const Bbs& bbs, int node, const std::string& caller,
                         const std::string& rate) {
  const std::string log = "Activity.00" + std::to_string(node);
  append(bbs.home, log, call_block(call_on(node, caller, "14400", rate)));
  run_by_hand(bbs, node);
  append(bbs.home, log, node_start_block(node));
}

TEST(WatcherBlocks, ABlockClosedByTheNextOneIsTakenBeforeTheLogSettles) {
  Bbs watched;
  Bbs by_hand;
  // Far beyond the test's wait for a line: only a take without the settle is seen.
  Watch watch(watched, {"--settle", "600", "--poll", "0.05"});
  append(watched.home, "Activity.001", closed_call(1, "NO WAITING", "1500"));
  closed_call_by_hand(by_hand, 1, "NO WAITING", "1500");
  ASSERT_TRUE(watch.wait_for_lines(2));
  EXPECT_EQ(told(watch.lines()[1]).substr(0, 21), "node 001: No Waiting,");
  expect_files_as_by_hand(watched, by_hand);
}

// A download line the BBS has not ended yet is no line: the call is taken once it
// is, as FASTMOVE right after the finished call takes it. At 2400 the finished
// rate is above the cap; the half line's 250 would not be.
TEST(WatcherBlocks, ALineStillBeingWrittenIsTakenOnlyOnceItEnds) {
  Bbs watched;
  Bbs by_hand;
  Watch watch(watched, kQuick);
  const std::string call = call_block(call_on(1, "HALF WRITTEN", "2400", "2500"));
  const std::size_t cut = call.find("(CPS = 250") + 10;
  append(watched.home, "Activity.001", call.substr(0, cut));
  std::this_thread::sleep_for(kQuiet);
  EXPECT_EQ(watch.lines().size(), 1U) << "a block taken before its line ended";

  append(watched.home, "Activity.001", call.substr(cut));
  append(by_hand.home, "Activity.001", call);
  run_by_hand(by_hand, 1);
  ASSERT_TRUE(watch.wait_for_lines(2));
  EXPECT_EQ(told(watch.lines()[1]),
            "node 001: Half Written, 2 downloads merged, 1 entered the leaderboard; bulletin "
            "FASTMOVE.BBS made");
  expect_files_as_by_hand(watched, by_hand);
}

// A rotation that renames the log keeps its old calls under another name: they
// were taken under the node's own, and are not merged again.
TEST(WatcherBlocks, ARenamedLogIsToldOnceAndNotTaken) {
  Bbs watched;
  Bbs by_hand;
  Watch watch(watched, kQuick);
  std::filesystem::rename(watched.home.path() / "Activity.001",
                          watched.home.path() / "Activity.bak");
  const std::string call = call_block(call_on(1, "AFTER ROTATION", "9600", "950"));
  watched.home.write("Activity.001", call);
  by_hand.home.write("Activity.001", call);
  run_by_hand(by_hand, 1);
  ASSERT_TRUE(watch.wait_for_lines(2));
  std::this_thread::sleep_for(kQuiet);
  EXPECT_EQ(told(watch.lines()[1]).substr(0, 25), "node 001: After Rotation,");
  EXPECT_EQ(watch.lines().size(), 2U);
  EXPECT_EQ(watch.error_lines(),
            std::vector<std::string>{"FMWATCH: " + watched.home.file("Activity.bak") +
                                     ": not a node's log, not watched"});
  expect_files_as_by_hand(watched, by_hand);
}

// Without the configuration FASTMOVE stops after each call: the watch tells that
// once for the calls it passes over, and not again while the log only grows.
TEST(WatcherBlocks, AMissingConfigurationIsTheRecordersStopToldOnceForItsCalls) {
  Bbs watched;
  Bbs by_hand;
  std::filesystem::remove(watched.home.path() / "FASTMOVE.CFG");
  Watch watch(watched, kQuick);
  append(watched.home, "Activity.001", closed_call(1, "NOT MERGED", "1500"));
  ASSERT_TRUE(watch.wait_for_lines(2));
  EXPECT_EQ(told(watch.lines()[1]).substr(0, 44), "node 001: *** FASTMOVE.CFG File Missing from");
  append(watched.home, "Activity.001", "18:30 Node 1 idle\r\n");
  std::this_thread::sleep_for(kQuiet);
  EXPECT_EQ(watch.lines().size(), 2U);

  watched.home.write("FASTMOVE.CFG", kWatchConfig);
  append(watched.home, "Activity.001", closed_call(1, "MERGED LATER", "1600"));
  closed_call_by_hand(by_hand, 1, "MERGED LATER", "1600");
  ASSERT_TRUE(watch.wait_for_lines(3));
  EXPECT_EQ(told(watch.lines()[2]).substr(0, 23), "node 001: Merged Later,");
  expect_files_as_by_hand(watched, by_hand);
}

// Two callers with one protocol at one rate: the class keeps the one who called
// first. Node 2 calls first, so its caller stays, whatever the names' order.
TEST(WatcherBlocks, CallsOfSeveralLogsAreMergedInTheOrderTheyWereWritten) {
  Bbs watched;
  Bbs by_hand;
  // Polls far apart, so that both calls are due at the same poll.
  Watch watch(watched, {"--settle", "0.3", "--poll", "2"});
  append(watched.home, "Activity.002", closed_call(2, "CALLED FIRST", "1500"));
  std::this_thread::sleep_for(50ms);
  append(watched.home, "Activity.001", closed_call(1, "CALLED SECOND", "1500"));
  closed_call_by_hand(by_hand, 2, "CALLED FIRST", "1500");
  closed_call_by_hand(by_hand, 1, "CALLED SECOND", "1500");
  ASSERT_TRUE(watch.wait_for_lines(3));
  EXPECT_EQ(told(watch.lines()[1]).substr(0, 23), "node 002: Called First,");
  EXPECT_EQ(told(watch.lines()[2]).substr(0, 24), "node 001: Called Second,");
  expect_files_as_by_hand(watched, by_hand);
}

// A call with a line of filler text, so that a few dozen calls make a log longer
// than the pieces the recorder reads at a time.
std::string padded_call(int number, int filler_lines) {
  static const char* const kSpeeds[] = {"16800", "14400", "9600", "2400"};
  CallSpec call = call_on(2, "CALLER " + std::to_string(number), kSpeeds[number % 4],
                          std::to_string(200 + (number % 5) * 10));
  std::string block = call_block(call);
  std::string filler;
  for (int line = 0; line < filler_lines; ++line) {
    filler += "12:02 Read message " + std::string(30000, 'x') + "\r\n";
  }
  return block.insert(block.rfind("12:05 Logoff"), filler);
}

// An old log copied in while the watch runs: its calls merged as FASTMOVE run after
// each of them would merge them, told in one line. One block alone is longer than a
// piece, and the calls repeat their rates, so that their order shows in the names kept.
TEST(WatcherBlocks, ALongStretchOfCallsIsOneLineAndTheFilesOfTakingBlockByBlock) {
  Bbs watched;
  Bbs by_hand;
  Watch watch(watched, kQuick);
  constexpr int kCalls = 45;
  std::string log;
  for (int number = 0; number < kCalls; ++number) {
    const std::string call = padded_call(number, number == 20 ? 40 : 1);
    log += call;
    append(by_hand.home, "Activity.002", call);
    EXPECT_EQ(run_program(recorder_launch(by_hand.home.home(), 2)).exit_status, 0);
    log += node_start_block(2);
    append(by_hand.home, "Activity.002", node_start_block(2));
  }
  EXPECT_EQ(run_program(bulletin_launch(by_hand.home.home(), by_hand.display.path().string()))
                .exit_status,
            0);
  watched.home.write("copied.tmp", log);
  std::filesystem::rename(watched.home.path() / "copied.tmp", watched.home.path() / "Activity.002");

  ASSERT_TRUE(watch.wait_for_lines(2));
  std::this_thread::sleep_for(kQuiet);
  const std::vector<std::string> lines = watch.lines();
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(told(lines[1]),
            "node 002: 45 calls taken from Activity.002; bulletin FASTMOVE.BBS made");
  expect_files_as_by_hand(watched, by_hand);
  EXPECT_EQ(watch.error_lines(), std::vector<std::string>());
}

}  // namespace
}  // namespace fm::testing
