// What FMWATCH takes of a live log: every call block the BBS appended since the
// last take, whatever follows it, across truncation, rotation and restarts, beside
// entries it cannot read; each compared with FASTMOVE and TopBoard run by hand
// after each call.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/lock.h"
#include "special_files.h"
#include "watch_run.h"

namespace fm::testing {
namespace {

using namespace std::chrono_literals;

// Long enough for several polls and settle times of kQuick.
constexpr auto kQuiet = 1s;

std::string call_of(const std::string& caller, const std::string& speed, const std::string& rate) {
  return call_block(call_on(1, caller, speed, rate));
}

// What the BBS appends in one go, within the settle time, and the callers' names
// the watch must tell for it, in order.
struct Appended {
  const char* what;
  std::vector<std::string> blocks;
  std::vector<std::string> told_callers;
};

TEST(WatcherTakes, EveryCallerBlockAppendedWithinTheSettleTimeInOrder) {
  const std::vector<Appended> cases = {
      {"a call, then the node's restart",
       {call_of("JOHN SMITH", "14400", "1650"), node_start_block(1)},
       {"John Smith"}},
      {"two calls back to back",
       {call_of("EARLY BIRD", "9600", "950"), call_of("LATE OWL", "9600", "990")},
       {"Early Bird", "Late Owl"}},
      {"restart, call, restart, call, restart",
       {node_start_block(1), call_of("ANNA", "2400", "230"), node_start_block(1),
        call_of("BERT", "16800", "1900"), node_start_block(1)},
       {"Anna", "Bert"}},
  };
  for (const Appended& appended : cases) {
    SCOPED_TRACE(appended.what);
    Bbs watched;
    Bbs by_hand;
    Watch watch(watched, kQuick);
    std::string all;
    for (const std::string& block : appended.blocks) {
      all += block;
      append(by_hand.home, "Activity.001", block);
      run_by_hand(by_hand, 1);
    }
    append(watched.home, "Activity.001", all);

    ASSERT_TRUE(watch.wait_for_lines(1 + appended.told_callers.size()));
    std::this_thread::sleep_for(kQuiet);
    const std::vector<std::string> lines = watch.lines();
    ASSERT_EQ(lines.size(), 1 + appended.told_callers.size()) << "blocks no caller's are told";
    for (std::size_t index = 0; index < appended.told_callers.size(); ++index) {
      const std::string expected = "node 001: " + appended.told_callers[index] + ",";
      EXPECT_EQ(told(lines[1 + index]).substr(0, expected.size()), expected);
    }
    expect_files_as_by_hand(watched, by_hand);
  }
}

// Logrotate's copytruncate, or a sysop clearing the log, while the BBS keeps it
// open and appending: the log stays, and what the BBS writes next is taken.
TEST(WatcherTakes, ALogTruncatedWhileItsWriterKeepsItOpenStaysAndIsTakenAgain) {
  Bbs watched;
  Bbs by_hand;
  Watch watch(watched, kQuick);
  const std::filesystem::path log = watched.home.path() / "Activity.001";
  std::ofstream writer(log, std::ios::binary | std::ios::app);

  const std::string first = call_of("BEFORE CLEARING", "14400", "1500");
  writer << first << std::flush;
  append(by_hand.home, "Activity.001", first);
  run_by_hand(by_hand, 1);
  ASSERT_TRUE(watch.wait_for_lines(2));

  std::filesystem::resize_file(log, 0);
  std::this_thread::sleep_for(kQuiet);
  ASSERT_TRUE(std::filesystem::exists(log)) << "the emptied log was deleted";

  const std::string next = call_of("AFTER CLEARING", "16800", "1800");
  writer << next << std::flush;
  by_hand.home.write("Activity.001", next);
  run_by_hand(by_hand, 1);
  ASSERT_TRUE(watch.wait_for_lines(3));
  EXPECT_EQ(told(watch.lines()[2]).substr(0, 25), "node 001: After Clearing,");
  EXPECT_EQ(watched.home.read("Activity.001"), next);
  expect_files_as_by_hand(watched, by_hand);
  EXPECT_EQ(watch.error_lines(), std::vector<std::string>());
}

TEST(WatcherTakes, CallsLoggedWhileTheWatchWasDownAreTakenAtItsRestart) {
  if (const std::optional<std::string> why = stop_signals_unavailable()) {
    GTEST_SKIP() << *why;
  }
  Bbs watched;
  Bbs by_hand;
  const std::string first = call_of("BEFORE STOP", "2400", "220");
  {
    Watch watch(watched, kQuick);
    append(watched.home, "Activity.001", first);
    ASSERT_TRUE(watch.wait_for_lines(2));
    EXPECT_EQ(watch.stop(termination_signal()).exit_status, 0);
  }
  append(by_hand.home, "Activity.001", first);
  run_by_hand(by_hand, 1);
  EXPECT_EQ(watched.home.read("FMWATCH.POS").substr(0, 14), "FMWATCH.POS 1\n");

  const std::vector<std::string> missed = {call_of("WHILE DOWN", "9600", "930"),
                                           node_start_block(1),
                                           call_of("STILL DOWN", "14400", "1400")};
  for (const std::string& block : missed) {
    append(watched.home, "Activity.001", block);
    append(by_hand.home, "Activity.001", block);
    run_by_hand(by_hand, 1);
  }
  Watch again(watched, kQuick);
  ASSERT_TRUE(again.wait_for_lines(3));
  EXPECT_EQ(told(again.lines()[1]).substr(0, 21), "node 001: While Down,");
  EXPECT_EQ(told(again.lines()[2]).substr(0, 21), "node 001: Still Down,");
  expect_files_as_by_hand(watched, by_hand);
}

// A position file that is not one is told once and counts as none: the logs as
// they are count as taken, and the watch goes on.
TEST(WatcherTakes, AForeignPositionFileIsToldAndTheLogsCountAsTaken) {
  Bbs watched;
  Bbs by_hand;
  watched.home.write("FMWATCH.POS", "12 Activity.001\n");
  Watch watch(watched, kQuick);
  ASSERT_TRUE(watch.wait_for_error_lines(1));
  EXPECT_EQ(watch.error_lines()[0].substr(0, 9 + watched.home.file("FMWATCH.POS").size()),
            "FMWATCH: " + watched.home.file("FMWATCH.POS"));

  const std::string call = call_of("AFTER ALL", "2400", "235");
  append(watched.home, "Activity.001", call);
  append(by_hand.home, "Activity.001", call);
  run_by_hand(by_hand, 1);
  ASSERT_TRUE(watch.wait_for_lines(2));
  expect_files_as_by_hand(watched, by_hand);
  EXPECT_EQ(watch.error_lines().size(), 1U);
}

// Renamed away and a new log started in its place, longer than the old one was:
// the new log's bytes before the old position are not those taken, so it is
// taken from its start.
TEST(WatcherTakes, ARotatedLogIsTakenFromItsStart) {
  Bbs watched;
  Bbs by_hand;
  Watch watch(watched, kQuick);
  const std::vector<std::string> calls = {call_of("NEW ONE", "16800", "1850"),
                                          call_of("NEW TWO", "14400", "1450"),
                                          call_of("NEW THREE", "9600", "960")};
  std::string rotated;
  for (const std::string& call : calls) {
    rotated += call;
    by_hand.home.write("Activity.001", rotated);
    run_by_hand(by_hand, 1);
  }
  watched.home.write("rotated.tmp", rotated);
  std::filesystem::rename(watched.home.path() / "Activity.001",
                          watched.home.path() / "Activity.001.1");
  std::filesystem::rename(watched.home.path() / "rotated.tmp",
                          watched.home.path() / "Activity.001");

  ASSERT_TRUE(watch.wait_for_lines(4));
  EXPECT_EQ(told(watch.lines()[1]).substr(0, 18), "node 001: New One,");
  expect_files_as_by_hand(watched, by_hand);
}

TEST(WatcherTakes, AnEntryThatCannotBeLookedAtIsToldOnceAndTheOthersAreWatched) {
  if (const std::optional<std::string> why = symbolic_links_unavailable()) {
    GTEST_SKIP() << *why;
  }
  Bbs watched;
  Bbs by_hand;
  std::filesystem::create_symlink("Activity.002", watched.home.path() / "Activity.002");
  std::vector<std::string> bad = {watched.home.file("Activity.002")};
  if (!special_files_unavailable() && make_fifo(watched.home.file("Activity.003"))) {
    bad.push_back(watched.home.file("Activity.003"));
  }
  Watch watch(watched, kQuick);

  const std::string call = call_of("BESIDE A LOOP", "14400", "1600");
  append(watched.home, "Activity.001", call);
  append(by_hand.home, "Activity.001", call);
  run_by_hand(by_hand, 1);
  ASSERT_TRUE(watch.wait_for_lines(2));
  std::this_thread::sleep_for(kQuiet);
  expect_files_as_by_hand(watched, by_hand);
  const std::vector<std::string> errors = watch.error_lines();
  ASSERT_EQ(errors.size(), bad.size()) << "each told once";
  for (std::size_t index = 0; index < bad.size(); ++index) {
    const std::string lead = "FMWATCH: " + bad[index] + ": ";
    EXPECT_EQ(errors[index].substr(0, lead.size()), lead);
  }
}

// The emulator's live log in upper case beside an old copy in mixed case: the one
// that changes is read, and the pair is told once.
TEST(WatcherTakes, OfTwoCaseVariantsTheOneThatChangedIsRead) {
  Bbs watched;
  Bbs by_hand;
  watched.home.write("Activity.003", call_block(call_on(3, "OLD COPY", "16800", "1990")));
  watched.home.write("ACTIVITY.003", node_start_block(3));
  if (watched.home.read("Activity.003") == node_start_block(3)) {
    GTEST_SKIP() << "names differing in case only are one file here";
  }
  by_hand.home.write("ACTIVITY.003", node_start_block(3));
  Watch watch(watched, kQuick);
  ASSERT_TRUE(watch.wait_for_error_lines(1));
  EXPECT_EQ(watch.error_lines()[0],
            "FMWATCH: " + watched.home.home() +
                ": ACTIVITY.003 and Activity.003 are both logs of node 003; the one that "
                "changes is read");

  const std::string call = call_block(call_on(3, "LIVE CALLER", "2400", "225"));
  append(watched.home, "ACTIVITY.003", call);
  append(by_hand.home, "ACTIVITY.003", call);
  run_by_hand(by_hand, 3);
  ASSERT_TRUE(watch.wait_for_lines(2));
  EXPECT_EQ(told(watch.lines()[1]).substr(0, 22), "node 003: Live Caller,");
  expect_files_as_by_hand(watched, by_hand);
  EXPECT_EQ(watch.error_lines().size(), 1U);
}

// A bulletin file that cannot be written, the display file or a further form:
// the line says what was not made, the failure is told once, and the bulletin is
// made at the next poll that can, with no call needed.
struct BlockedBulletinCase {
  const char* config_lines;  // beside the watch's own configuration
  const char* blocked;       // the file in the display directory that cannot be written
  const char* line;          // the call's line while it cannot
};

TEST(WatcherTakes, ABulletinThatFailedIsMadeAtTheNextPollThatCan) {
  const BlockedBulletinCase cases[] = {
      {"", "FASTMOVE.BBS",
       "node 001: Waiting Reader, 2 downloads merged, 2 entered the leaderboard; the bulletin "
       "could not be made"},
      {"HTMLFILE=Top.html\r\n", "Top.html",
       "node 001: Waiting Reader, 2 downloads merged, 2 entered the leaderboard; bulletin "
       "FASTMOVE.BBS made; Top.html could not be made"},
  };
  for (const BlockedBulletinCase& blocked : cases) {
    SCOPED_TRACE(blocked.blocked);
    Bbs watched;
    Bbs by_hand;
    for (const Bbs* bbs : {&watched, &by_hand}) {
      bbs->home.write("FASTMOVE.CFG", std::string(kWatchConfig) + blocked.config_lines);
    }
    std::filesystem::create_directory(watched.display.path() / blocked.blocked);
    Watch watch(watched, kQuick);

    const std::string call = call_of("WAITING READER", "14400", "1550");
    append(watched.home, "Activity.001", call);
    append(by_hand.home, "Activity.001", call);
    run_by_hand(by_hand, 1);
    ASSERT_TRUE(watch.wait_for_lines(2));
    EXPECT_EQ(told(watch.lines()[1]), blocked.line);
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(watch.error_lines().size(), 1U) << "the same failure told again";

    std::filesystem::remove(watched.display.path() / blocked.blocked);
    ASSERT_TRUE(watch.wait_for_lines(3));
    EXPECT_EQ(told(watch.lines()[2]), "node 001: bulletin FASTMOVE.BBS made after all");
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(watch.lines().size(), 3U);
    expect_files_as_by_hand(watched, by_hand);
    EXPECT_EQ(watched.display.read(blocked.blocked), by_hand.display.read(blocked.blocked));
  }
}

TEST(WatcherTakes, ACallersControlBytesReachTheOutputAsQuestionMarks) {
  Bbs watched;
  Bbs by_hand;
  Watch watch(watched, kQuick);
  const std::string call = call_of("EVIL\x1b]0;OWNED\x07 NAME", "14400", "1500");
  append(watched.home, "Activity.001", call);
  append(by_hand.home, "Activity.001", call);
  run_by_hand(by_hand, 1);
  ASSERT_TRUE(watch.wait_for_lines(2));
  const std::string line = told(watch.lines()[1]);
  EXPECT_EQ(line.substr(0, 10), "node 001: ");
  EXPECT_NE(line.find("?]0;"), std::string::npos) << line;
  for (const char byte : line) {
    EXPECT_TRUE(static_cast<unsigned char>(byte) >= 32 && byte != 127) << line;
  }
  expect_files_as_by_hand(watched, by_hand);
}

// A stop that comes while another program holds the lock ends the watch at once;
// the step it abandoned wrote nothing and is taken at the next start.
TEST(WatcherTakes, AStopWhileAStepWaitsForTheLockEndsItBeforeItWrites) {
  if (const std::optional<std::string> why = stop_signals_unavailable()) {
    GTEST_SKIP() << *why;
  }
  Bbs watched;
  Bbs by_hand;
  Result<LockFile> lock = LockFile::open(watched.home.home());
  ASSERT_TRUE(lock);
  {
    Watch watch(watched, kQuick);
    ASSERT_TRUE(lock->lock_exclusive());
    append(watched.home, "Activity.001", call_of("HELD BACK", "9600", "940"));
    std::this_thread::sleep_for(kQuiet);
    watch.signal(termination_signal());
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!watch.finished() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(watch.finished()) << "the stop waited for the lock";
    lock->unlock();
    const ProgramOutcome ended = watch.stop(termination_signal());
    EXPECT_EQ(ended.exit_status, 0);
    EXPECT_TRUE(watch.error_lines().empty()) << "a stop is no failure";
  }
  EXPECT_FALSE(watched.home.exists("FASTMOVE.DAT"));

  append(by_hand.home, "Activity.001", call_of("HELD BACK", "9600", "940"));
  run_by_hand(by_hand, 1);
  Watch again(watched, kQuick);
  ASSERT_TRUE(again.wait_for_lines(2));
  EXPECT_EQ(told(again.lines()[1]).substr(0, 20), "node 001: Held Back,");
  expect_files_as_by_hand(watched, by_hand);
}

}  // namespace
}  // namespace fm::testing
