// Whole-log mode keeps the leaderboard in memory across consecutive call blocks,
// under one hold of the lock. That must end with the same file as merging the
// blocks one by one, and must not keep the recorders of other nodes waiting.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bbs_files.h"
#include "built_programs.h"
#include "temp_dir.h"

namespace fm::testing {
namespace {

// The call blocks of a node's day, oldest first: callers at every speed, more keys
// than a class has slots, many equal rates, and blocks that are not calls.
std::vector<std::string> blocks_of_a_day(std::uint32_t seed, int count) {
  static constexpr const char* kSpeeds[] = {"16800", "19200", "14400", "9600",
                                            "2400",  "1200",  "300",   "0"};
  static constexpr const char* kProtocols[] = {"Zmodem", "Ymodem-G", "Kermit",
                                               "Xmodem", "SEAlink",  "Ymodem"};
  static constexpr const char* kRates[] = {"120",  "150",  "230",  "300", "900", "1200",
                                           "1400", "1800", "2100", "30",  "35"};
  std::mt19937 generator(seed);
  const auto pick = [&generator](std::size_t count) { return generator() % count; };
  std::vector<std::string> blocks;
  for (int i = 0; i < count; ++i) {
    if (pick(6) == 0) {
      blocks.push_back(std::string(79, '-') + "\r\n12:00 Node 1 started, waiting for calls\r\n");
      continue;
    }
    CallSpec call;
    call.caller = "CALLER " + std::string(1, static_cast<char>('A' + pick(5)));
    call.speed = kSpeeds[pick(std::size(kSpeeds))];
    call.mnp_flag = pick(3) == 0 ? 'N' : 'Y';
    for (std::size_t d = pick(4); d > 0; --d) {
      call.downloads.push_back(
          {kProtocols[pick(std::size(kProtocols))], kRates[pick(std::size(kRates))]});
    }
    blocks.push_back(call_block(call));
  }
  return blocks;
}

TEST(WholeLogRun, EndsWithTheFileOfMergingBlockByBlock) {
  const std::vector<std::string> blocks = blocks_of_a_day(5, 60);
  std::string log;
  for (const std::string& block : blocks) {
    log += block;
  }
  TempDir whole;
  whole.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  whole.write("Activity.001", log);
  const ProgramOutcome walked = run_program(recorder_launch(whole.home(), 1, {"1"}));
  ASSERT_EQ(walked.exit_status, 0) << walked.err;

  // Block by block, newest first: after a call, on the log as it stood then.
  TempDir by_block;
  by_block.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  for (std::size_t end = blocks.size(); end > 0; --end) {
    log.resize(log.size() - blocks[end - 1].size());
    by_block.write("Activity.001", log + blocks[end - 1]);
    const ProgramOutcome merged = run_program(recorder_launch(by_block.home(), 1));
    ASSERT_EQ(merged.exit_status, 0) << "block " << end << ": " << merged.err;
  }

  const std::string leaderboard = whole.read("FASTMOVE.DAT");
  EXPECT_EQ(leaderboard, by_block.read("FASTMOVE.DAT"));
  // The day reaches several classes, so one hold of the lock spans them.
  EXPECT_GE(changed_classes(blank_leaderboard(), leaderboard).size(), 4u);
}

// A whole-log run may keep the leaderboard locked across call blocks only for a
// short while, so that the recorders of other nodes never wait long for it. Its
// log here holds a stretch of 1 TiB without a line end (a hole, which costs no
// disk) between two calls: reading it takes minutes, and a recorder on another
// node must get through meanwhile. The wait for it is a guard against hanging,
// far longer than any lock hold allowed; no speed is measured.
TEST(WholeLogRun, LetsOtherNodesMergeWhileItReadsALongStretch) {
  constexpr std::uintmax_t kStretch = std::uintmax_t{1} << 40;
  constexpr int kGuardPolls = 3000;  // of 10 ms each
  TempDir home;
  home.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  const std::string older =
      call_block(CallSpec{"OLDER CALL", 1, "16800", 'Y', {{"Zmodem", "1500"}}});
  home.write("Activity.001", older);
  std::error_code error;
  std::filesystem::resize_file(home.file("Activity.001"), older.size() + kStretch, error);
  if (error) {
    GTEST_SKIP() << "no sparse file of 1 TiB in " << home.path() << ": " << error.message();
  }
  {
    std::ofstream log(home.file("Activity.001"), std::ios::binary | std::ios::app);
    log << "\r\n" << call_block(CallSpec{"NEWER CALL", 1, "16800", 'Y', {{"Kermit", "1600"}}});
  }
  home.write("Activity.002",
             call_block(CallSpec{"OTHER NODE", 2, "14400", 'Y', {{"Zmodem", "1400"}}}));

  RunningProgram whole_log(recorder_launch(home.home(), 1, {"1"}));
  // The leaderboard is complete once the newest call is being merged.
  while (std::filesystem::file_size(home.file("FASTMOVE.DAT"), error) != kLeaderboardBytes &&
         !whole_log.finished()) {
    ::usleep(1000);
  }
  ASSERT_FALSE(whole_log.finished()) << whole_log.wait().err;
  RunningProgram other_node(recorder_launch(home.home(), 2));
  for (int poll = 0; poll < kGuardPolls && !other_node.finished(); ++poll) {
    ::usleep(10000);
  }
  const bool got_through = other_node.finished();
  whole_log.kill();
  const ProgramOutcome outcome = other_node.wait();

  EXPECT_TRUE(got_through) << "node 2 waited for the lock while node 1 read its log";
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
}

// A sysop's terminal that is held up stops the console, and with it the walk; the
// leaderboard must not stay locked meanwhile.
TEST(WholeLogRun, LetsOtherNodesMergeWhileNobodyReadsItsOutput) {
  constexpr int kGuardPolls = 3000;  // of 10 ms each
  TempDir home;
  home.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  std::string log;
  for (const std::string& block : blocks_of_a_day(7, 20000)) {
    log += block;
  }
  home.write("Activity.001", log);
  home.write("Activity.002",
             call_block(CallSpec{"OTHER NODE", 2, "14400", 'Y', {{"Zmodem", "1400"}}}));

  ProgramLaunch launch = recorder_launch(home.home(), 1, {"1"});
  launch.output = Channel::unread_pipe();
  RunningProgram whole_log(launch);
  std::error_code error;
  while (std::filesystem::file_size(home.file("FASTMOVE.DAT"), error) != kLeaderboardBytes &&
         !whole_log.finished()) {
    ::usleep(1000);
  }
  ASSERT_FALSE(whole_log.finished()) << "the output of the whole log fits in the pipe";
  RunningProgram other_node(recorder_launch(home.home(), 2));
  for (int poll = 0; poll < kGuardPolls && !other_node.finished(); ++poll) {
    ::usleep(10000);
  }
  const bool got_through = other_node.finished();
  const bool walk_held_up = !whole_log.finished();
  whole_log.kill();
  const ProgramOutcome outcome = other_node.wait();

  EXPECT_TRUE(walk_held_up) << "the walk should still wait for its output to be read";
  EXPECT_TRUE(got_through) << "node 2 waited for the lock while node 1 could not write";
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
}

}  // namespace
}  // namespace fm::testing
