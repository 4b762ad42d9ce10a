// FMWATCH against the same calls given to FASTMOVE and TopBoard by hand: the files
// must come out the same.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "built_programs.h"
#include "system_reasons.h"
#include "watch_run.h"

namespace fm::testing {
namespace {

using namespace std::chrono_literals;

TEST(Watcher, ACallTakenGivesTheFilesOfRunningBothProgramsByHand) {
  if (const std::optional<std::string> why = stop_signals_unavailable()) {
    GTEST_SKIP() << *why;
  }
  Bbs watched;
  Bbs by_hand;
  Watch watch(watched, kQuick);
  EXPECT_EQ(told(watch.lines()[0]),
            "watching " + watched.home.home() + " (HOMEPATH): 1 activity log");

  const std::string call = call_block(call_on(1, "JOHN SMITH", "14400", "1650"));
  append(watched.home, "Activity.001", call);
  append(by_hand.home, "Activity.001", call);
  run_by_hand(by_hand, 1);

  ASSERT_TRUE(watch.wait_for_lines(2));
  EXPECT_EQ(told(watch.lines()[1]),
            "node 001: John Smith, 2 downloads merged, 2 entered the leaderboard; "
            "bulletin FASTMOVE.BBS made");
  expect_files_as_by_hand(watched, by_hand);

  const ProgramOutcome ended = watch.stop(termination_signal());
  EXPECT_EQ(ended.exit_status, 0);
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(told(watch.lines().back()), "stopped watching " + watched.home.home());
}

TEST(Watcher, ALogStillGrowingIsTakenOnlyOnceItHasSettled) {
  Bbs watched;
  Bbs by_hand;
  // Settling takes 2 seconds while the lines below come about 100 ms apart, so each one arrives
  // well before the log could count as settled.
  Watch watch(watched, {"--settle", "2", "--poll", "0.05"});

  // The call's lines arrive one at a time, closer together than the settle time.
  const std::string call = call_block(call_on(1, "SLOW WRITER", "9600", "900"));
  std::size_t start = 0;
  while (start < call.size()) {
    // The + 2 takes the line end along: in "AB\r\nCD\r\n" the pieces are 0 to 4 and 4 to 8. The
    // text must end in "\r\n", or find returns npos and start never reaches the end.
    const std::size_t end = call.find("\r\n", start) + 2;
    append(watched.home, "Activity.001", call.substr(start, end - start));
    start = end;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(watch.lines().size(), 1U) << "taken while the log was still growing";
  }
  append(by_hand.home, "Activity.001", call);
  run_by_hand(by_hand, 1);

  ASSERT_TRUE(watch.wait_for_lines(2));
  // 22 is the length of the expected text, so only the node and the caller are compared, not the
  // counts after them.
  EXPECT_EQ(told(watch.lines()[1]).substr(0, 22), "node 001: Slow Writer,");
  EXPECT_EQ(watched.home.read("FASTMOVE.DAT"), by_hand.home.read("FASTMOVE.DAT"));
  EXPECT_EQ(watch.lines().size(), 2U) << "one call, one line";
}

TEST(Watcher, TwoNodesAtOnceAndANewNodesLogInUpperCase) {
  Bbs watched;
  Bbs by_hand;
  Watch watch(watched, kQuick);

  const std::string first = call_block(call_on(1, "NODE ONE", "2400", "230"));
  const std::string second = call_block(call_on(2, "NODE TWO", "16800", "1900"));
  append(watched.home, "Activity.001", first);
  watched.home.write("ACTIVITY.002", second);
  append(by_hand.home, "Activity.001", first);
  by_hand.home.write("ACTIVITY.002", second);
  // Run by hand in the order in which the watch is expected to report the nodes, 001 before 002.
  run_by_hand(by_hand, 1);
  run_by_hand(by_hand, 2);

  // The opening line and one for each node.
  ASSERT_TRUE(watch.wait_for_lines(3));
  const std::vector<std::string> lines = watch.lines();
  EXPECT_EQ(told(lines[1]).substr(0, 19), "node 001: Node One,");
  EXPECT_EQ(told(lines[2]).substr(0, 19), "node 002: Node Two,");
  expect_files_as_by_hand(watched, by_hand);
}

// Stopped at moments spread over a stream of calls, the watch always leaves a
// whole leaderboard and the bulletin of exactly that leaderboard.
TEST(Watcher, AStopSignalEndsTheWatchBetweenStepsWithWholeFiles) {
  if (const std::optional<std::string> why = stop_signals_unavailable()) {
    GTEST_SKIP() << *why;
  }
  for (int round = 0; round < 4; ++round) {
    Bbs watched;
    Watch watch(watched, {"--settle", "0.01", "--poll", "0.01"});
    // The rounds append 3, 6, 9 and 12 calls at 30 ms each, so the stop comes after roughly 90,
    // 180, 270 and 360 ms, with the short settle and poll times keeping the watch busy.
    for (int call = 0; call < 3 + round * 3; ++call) {
      append(watched.home, "Activity.001",
             call_block(
                 call_on(1, "CALLER " + std::to_string(call), "2400", std::to_string(100 + call))));
      std::this_thread::sleep_for(30ms);
    }
    const ProgramOutcome ended = watch.stop(termination_signal());
    EXPECT_EQ(ended.exit_status, 0) << "round " << round;

    // A second bulletin is made from the leaderboard left behind; the watch's own must match it,
    // which shows that the two files belong together.
    TempDir again;
    ASSERT_EQ(run_program(bulletin_launch(watched.home.home(), again.path().string())).exit_status,
              0);
    // The stop may come before any bulletin was made, so its absence is allowed.
    if (watched.display.exists("FASTMOVE.BBS")) {
      EXPECT_EQ(watched.display.read("FASTMOVE.BBS"), again.read("FASTMOVE.BBS"))
          << "round " << round;
    }
    const std::string leaderboard = watched.home.read("FASTMOVE.DAT");
    // Asserted before the loop, which cuts records out of this string and needs it whole.
    ASSERT_EQ(leaderboard.size(), kLeaderboardBytes) << "round " << round;
    for (int number = 1; number <= 60; ++number) {
      // Comparing everything from offset 55 checks that the record ends there in "\r\n" with
      // nothing after it, 57 bytes in all.
      EXPECT_EQ(record(leaderboard, number).substr(55), "\r\n") << "record " << number;
    }
  }
}

// A step that fails on the platform is told in one line, as the programs tell it,
// and tried again at every poll: once the cause is gone, the call is taken.
TEST(Watcher, AFailedStepIsOneErrorLineAndIsTakenOnceTheCauseIsGone) {
  if (const std::optional<std::string> why = stop_signals_unavailable()) {
    GTEST_SKIP() << *why;
  }
  Bbs watched;
  Bbs by_hand;
  // A directory under the leaderboard's name makes the step fail until it is removed below.
  std::filesystem::create_directory(watched.home.path() / "FASTMOVE.DAT");
  Watch watch(watched, kQuick);

  const std::string delayed = call_block(call_on(1, "DELAYED CALLER", "2400", "210"));
  append(watched.home, "Activity.001", delayed);
  ASSERT_TRUE(watch.wait_for_error_lines(1));
  // Leaves time for the failure to repeat, so that the comparison below would catch a second error
  // line.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(watch.error_lines(),
            std::vector<std::string>{"FMWATCH: " + watched.home.file("FASTMOVE.DAT") +
                                     ": Not a regular file"});
  EXPECT_EQ(watch.lines().size(), 1U) << "a line for a call that was not taken";

  std::filesystem::remove(watched.home.path() / "FASTMOVE.DAT");
  // The other directory never had the obstacle, so its single run shows what the delayed call
  // should give once it is taken.
  append(by_hand.home, "Activity.001", delayed);
  run_by_hand(by_hand, 1);
  ASSERT_TRUE(watch.wait_for_lines(2));
  EXPECT_EQ(told(watch.lines()[1]),
            "node 001: Delayed Caller, 2 downloads merged, 2 entered the leaderboard; "
            "bulletin FASTMOVE.BBS made");

  // A further call shows that the watch goes on normally after the failure and that the delayed
  // call is not merged twice.
  const std::string next = call_block(call_on(1, "NEXT CALLER", "14400", "1650"));
  append(watched.home, "Activity.001", next);
  append(by_hand.home, "Activity.001", next);
  run_by_hand(by_hand, 1);
  ASSERT_TRUE(watch.wait_for_lines(3));
  expect_files_as_by_hand(watched, by_hand);
  EXPECT_EQ(watch.error_lines().size(), 1U) << "the failure told more than once";

  const ProgramOutcome ended = watch.stop(termination_signal());
  EXPECT_EQ(ended.exit_status, 0);
  EXPECT_EQ(ended.signal, 0);
}

TEST(Watcher, AMissingHomeDirectoryEndsItAtStart) {
  TempDir dir;
  ProgramLaunch launch;
  launch.binary = FMWATCH_BINARY;
  // The subdirectory gone is never created. The program ends by itself here, so no stop signal is
  // needed and the test has no skip.
  launch.environment = {{"HOMEPATH", dir.home() + "gone/"}};
  const ProgramOutcome outcome = run_program(launch);
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.err, "FMWATCH: " + dir.home() + "gone/: " + missing_directory_reason() + "\n");
  EXPECT_EQ(outcome.out, "");
}

bool has_line(const std::string& text, const std::string& line) {
  return text.find(line + "\n") != std::string::npos;
}

TEST(Watcher, CheckTellsWhereTheNextStartTakesEachLogAndChangesNothing) {
  if (const std::optional<std::string> why = stop_signals_unavailable()) {
    GTEST_SKIP() << *why;
  }
  Bbs bbs;
  const std::string first = bbs.home.read("Activity.001");
  const std::string rewritten = call_block(call_on(4, "REWRITTEN", "2400", "210"));
  bbs.home.write("Activity.004", rewritten);
  ProgramLaunch check;
  check.binary = FMWATCH_BINARY;
  check.arguments = {"--check"};
  check.environment = {{"HOMEPATH", bbs.home.home()}};
  check.working_directory = bbs.display.path().string();

  // Before the first start, the logs as they are count as taken.
  const ProgramOutcome unwatched = run_program(check);
  EXPECT_TRUE(has_line(unwatched.out,
                       "Activity.001: FMWATCH counts it as taken up to its end at "
                       "its first start"))
      << unwatched.out;

  {
    Watch watch(bbs, kQuick);
    ASSERT_TRUE(watch.wait_for_lines(1));
    EXPECT_EQ(watch.stop(termination_signal()).exit_status, 0);
  }
  const std::string late = call_block(call_on(1, "LATE CALLER", "9600", "900"));
  append(bbs.home, "Activity.001", late);
  bbs.home.write("Activity.004", call_block(call_on(4, "ANOTHER CALLER", "14400", "1500")));
  bbs.home.write("Activity.002", call_block(call_on(2, "NEW NODE", "2400", "220")));
  bbs.home.write("ACTIVITY.002", call_block(call_on(2, "OLD COPY", "2400", "220")));
  bbs.home.write("Activity.003", "");
  bbs.home.write("Activity.bak", late);
  const std::vector<std::string> before = bbs.home.names();
  const std::string positions = bbs.home.read("FMWATCH.POS");

  const ProgramOutcome looked = run_program(check);
  const struct {
    const char* what;
    std::string line;
  } findings[] = {
      {"grown since", "Activity.001: FMWATCH.POS has it taken up to byte " +
                          std::to_string(first.size()) + "; " + std::to_string(late.size()) +
                          " bytes wait to be taken"},
      {"new to the watch",
       "Activity.002: not in FMWATCH.POS: new to the watch, which takes its "
       "calls from its start"},
      {"rewritten", "Activity.004: FMWATCH.POS has it taken up to byte " +
                        std::to_string(rewritten.size()) +
                        ", but its bytes before that changed since: FMWATCH takes it again from "
                        "its start"},
      {"empty", "Activity.003: " + bbs.home.home() +
                    "Activity.003, the log of node 003, is empty: FMWATCH passes it over until "
                    "the BBS writes it"},
      {"case pair",
       "ACTIVITY.002: ACTIVITY.002 and Activity.002 are both logs of one node: "
       "FASTMOVE reads the one named exactly as it looks for it, FMWATCH the one "
       "that changes; remove the one the BBS no longer writes"},
      {"a renamed log", "Activity.bak: is no node's log: FMWATCH leaves it alone"},
      {"the bulletin's file", "FASTMOVE.BBS: " + bbs.display.file("FASTMOVE.BBS") +
                                  " (in the directory TopBoard runs in) is missing: TopBoard "
                                  "creates it"},
  };
  for (const auto& finding : findings) {
    EXPECT_TRUE(has_line(looked.out, finding.line)) << finding.what << "\n" << looked.out;
  }
  EXPECT_EQ(looked.exit_status, 1) << "the case pair is a problem";
  EXPECT_EQ(looked.err, "");
  EXPECT_EQ(bbs.home.names(), before);
  EXPECT_EQ(bbs.home.read("FMWATCH.POS"), positions);
}

TEST(Watcher, AnswersHelpAndVersionAndRefusesAnUnknownOption) {
  ProgramLaunch launch;
  launch.binary = FMWATCH_BINARY;
  launch.arguments = {"--version"};
  EXPECT_EQ(run_program(launch).out, "FMWATCH (" PROJECT_NAME ") " PROJECT_VERSION "\n");
  launch.arguments = {"--help"};
  const ProgramOutcome help = run_program(launch);
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.out.substr(0, 15), "Usage: FMWATCH ");
  EXPECT_NE(help.out.find("FMWATCH --check"), std::string::npos) << help.out;
  for (std::size_t start = 0; start < help.out.size();) {
    const std::size_t end = help.out.find('\n', start);
    EXPECT_LE(end - start, 80U) << help.out.substr(start, end - start);
    start = end + 1;
  }
  launch.arguments = {"--settle", "soon"};
  const ProgramOutcome refused = run_program(launch);
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.err, "FMWATCH: usage: --settle soon: not a number of seconds above 0\n");
}

}  // namespace
}  // namespace fm::testing
