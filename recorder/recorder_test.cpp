#include "recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bbs/reverse_line_reader.h"
#include "bbs_files.h"
#include "temp_dir.h"

namespace fm {
namespace {

using namespace std::chrono_literals;

using testing::blank_records;
using testing::kSeparator;
using testing::log_lines;
using testing::record_line;

// The space after \xfe ends the hex escape; an F directly behind it would be read as another hex
// digit.
const std::string kBanner = " \xfe FASTMOVE Version 1.7 - 11th May 1993";

// A call on node 3, the node these tests run as.
std::string call(const std::string& time, const std::string& name, const std::string& speed,
                 const std::string& mnp, std::vector<testing::Download> downloads) {
  return testing::call_block({.caller = name,
                              .node = 3,
                              .speed = speed,
                              .mnp_flag = mnp.front(),
                              .downloads = std::move(downloads),
                              .time = time});
}

testing::Download download(const std::string& file, const std::string& protocol, int rate) {
  return {.protocol = protocol, .rate = std::to_string(rate), .file = file, .bytes = "142339"};
}

class RecorderRun : public ::testing::Test {
 protected:
  void SetUp() override { home_.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n"); }

  RunFailures run(const std::string& tail, const std::string& wcnodeid) {
    return run_recorder(console_, RecorderInput{tail, {wcnodeid, home_.home()}});
  }
  std::string row(int number) const { return console_.screen().row_text(number); }
  Colour colour_at(int row, int column) const { return console_.screen().cell(row, column).colour; }

  testing::TempDir home_;
  Console console_;
};

TEST_F(RecorderRun, AfterCallReportsAndMergesTheNewestCall) {
  home_.write(
      "Activity.003",
      call("17:00", "OLDER CALLER", "2400", "N", {download("OLD.ZIP", "Zmodem", 200)}) +
          call("18:02", "JOHN SMITH", "14400", "Y",
               {download("ELITE.ZIP", "Ymodem", 1400), download("ZIPMAIL.ZIP", "Zmodem", 1650)}));
  ASSERT_TRUE(run("", "3").empty());

  EXPECT_EQ(row(1), "");
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(row(4), "Last Caller was John Smith at 14400MNP with 2 Downloads to Check.");
  EXPECT_EQ(colour_at(4, 1), (Colour{14, 0}));
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(row(7), " 1)[DL] ZIPMAIL.ZIP (142339 bytes) via Zmodem (CPS = 1650)");
  EXPECT_EQ(row(8), " 2)[DL] ELITE.ZIP (142339 bytes) via Ymodem (CPS = 1400)");
  EXPECT_EQ(colour_at(8, 1), (Colour{8, 0}));
  EXPECT_EQ(row(9), "");
  EXPECT_EQ(row(10), kBanner);
  EXPECT_EQ(colour_at(10, 2), (Colour{15, 0}));
  EXPECT_EQ(console_.screen().row(), 12);

  EXPECT_EQ(home_.read("FASTMOVE.DAT"),
            blank_records(10) +
                record_line("1650 YZmodem      John Smith                      14400") +
                record_line("1400 YYmodem      John Smith                      14400") +
                blank_records(48));
}

TEST_F(RecorderRun, AfterCallPassesOverABlockThatIsNoCall) {
  home_.write("Activity.003", call("18:02", "JOHN SMITH", "14400", "Y", {}) +
                                  log_lines({kSeparator, "18:30 Event[mail] (CPS = 1)"}));
  ASSERT_TRUE(run("", "3").empty());
  // The event's header line holds "[" but no " [" from column 7 on.
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(row(5), kBanner);
  EXPECT_FALSE(home_.exists("FASTMOVE.DAT"));
  EXPECT_FALSE(home_.exists("FASTMOVE.LCK"));
}

TEST_F(RecorderRun, WholeLogReportsEveryCallNewestFirst) {
  home_.write("Activity.007",
              call("17:00", "ANNE ONE", "2400", "N", {download("A.ZIP", "Zmodem", 230)}) +
                  call("18:00", "BOB TWO", "2400", "N", {download("B.ZIP", "Zmodem", 240)}) +
                  log_lines({kSeparator, "18:30 Node 7 event"}) +
                  call("19:00", "CAROL THREE", "2400", "N", {download("C.ZIP", "Zmodem", 220)}));
  ASSERT_TRUE(run("7", "").empty());

  const std::vector<std::string> expected_rows = {
      "",
      "Caller was Carol Three at 2400 with 1 Download to Check.",
      " 1)[DL] C.ZIP (142339 bytes) via Zmodem (CPS = 220)",
      "Caller was Bob Two at 2400 with 1 Download to Check.",
      " 1)[DL] B.ZIP (142339 bytes) via Zmodem (CPS = 240)",
      "Caller was Anne One at 2400 with 1 Download to Check.",
      " 1)[DL] A.ZIP (142339 bytes) via Zmodem (CPS = 230)",
      "",
      kBanner,
  };
  for (std::size_t i = 0; i < expected_rows.size(); ++i) {
    EXPECT_EQ(row(static_cast<int>(i + 1)), expected_rows[i]) << "row " << i + 1;
  }
  EXPECT_EQ(colour_at(2, 1), (Colour{7, 0}));
  // The newer call's entry of the same key came first; the older, faster one replaced it.
  EXPECT_EQ(home_.read("FASTMOVE.DAT"),
            blank_records(30) +
                record_line("240  NZmodem      Bob Two                         2400") +
                blank_records(29));
}

enum class Stopped { kNodeNumber, kConfiguration, kActivityLog };

struct StopCase {
  const char* name;
  std::string tail;
  std::string wcnodeid;
  Stopped stopped;
  friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
};

class RecorderStops : public RecorderRun, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RecorderStops, StopMessageThenClosingBanner) {
  const StopCase& stop = GetParam();
  const bool config_present = stop.stopped != Stopped::kConfiguration;
  if (!config_present) {
    home_.write("FASTMOVE.CFG", "");
  }
  const bool log_present = stop.stopped != Stopped::kActivityLog;
  home_.write("Activity.003", log_present ? call("18:02", "JOHN SMITH", "14400", "Y", {}) : "");
  ASSERT_TRUE(run(stop.tail, stop.wcnodeid).empty());

  // Only the log stop comes after the empty line printed before the log is probed.
  const int message_row = log_present ? 2 : 3;
  const std::string expected_message =
      stop.stopped == Stopped::kNodeNumber ? "*** 'WCNODEID' is not set! ***"
      : stop.stopped == Stopped::kConfiguration
          ? "*** FASTMOVE.CFG File Missing from " + home_.home() + " ***"
          : "*** Activity Log NOT found for Node 003! ***";
  EXPECT_EQ(row(message_row), expected_message);
  EXPECT_EQ(row(message_row + 1), "");
  EXPECT_EQ(row(message_row + 2), "");
  EXPECT_EQ(row(message_row + 3), kBanner);
  EXPECT_EQ(home_.exists("FASTMOVE.CFG"), config_present);
  EXPECT_EQ(home_.exists("Activity.003"), log_present);
  EXPECT_FALSE(home_.exists("FASTMOVE.DAT"));
  EXPECT_FALSE(home_.exists("FASTMOVE.LCK"));
}

INSTANTIATE_TEST_SUITE_P(
    Stops, RecorderStops,
    ::testing::Values(StopCase{"NoNodeNumber", "", "", Stopped::kNodeNumber},
                      StopCase{"TailWithoutNumber", "ABC", "", Stopped::kNodeNumber},
                      StopCase{"TailZero", "0", "", Stopped::kNodeNumber},
                      StopCase{"EmptyConfiguration", "", "3", Stopped::kConfiguration},
                      StopCase{"EmptyLog", "", "3", Stopped::kActivityLog},
                      StopCase{"EmptyLogInWholeLogMode", "3", "", Stopped::kActivityLog}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST_F(RecorderRun, MissingHomeDirectoryIsAPlatformFailure) {
  const std::string missing_home = home_.home() + "gone/";
  const RunFailures failures = run_recorder(console_, RecorderInput{"", {"3", missing_home}});
  ASSERT_EQ(failures.size(), 1U);
  EXPECT_EQ(failures[0].file, missing_home + "FASTMOVE.CFG");
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(console_.screen().row(), 1);
}

TEST_F(RecorderRun, LeaderboardThatCannotBeOpenedEndsWithoutTheBanner) {
  home_.write("Activity.003",
              call("18:02", "JOHN SMITH", "14400", "Y", {download("A.ZIP", "Zmodem", 1650)}));
  std::filesystem::create_directory(home_.path() / "FASTMOVE.DAT");
  const RunFailures failures = run("", "3");
  ASSERT_EQ(failures.size(), 1U);
  EXPECT_EQ(failures[0].file, home_.file("FASTMOVE.DAT"));
  EXPECT_EQ(row(4), "Last Caller was John Smith at 14400MNP with 1 Download to Check.");
  for (int number = 5; number <= kScreenRows; ++number) {
    EXPECT_NE(row(number), kBanner);
  }
}

// The reader is still blocks away from the log's start when the leaderboard fails:
// the newest call's report is the last thing shown, and its list is not printed over.
TEST_F(RecorderRun, WholeLogThatCannotHaveTheLeaderboardEndsAfterTheNewestReport) {
  std::string log;
  for (int n = 0; n < 3000; ++n) {
    log += call("18:00", "CALLER " + std::to_string(n), "2400", "N",
                {download("F.ZIP", "Zmodem", 200 + n % 30)});
  }
  ASSERT_GT(log.size(), 8 * kLogBlockSize);
  home_.write("Activity.003", log);
  std::filesystem::create_directory(home_.path() / "FASTMOVE.DAT");
  const RunFailures failures = run("3", "");
  ASSERT_EQ(failures.size(), 1U);
  EXPECT_EQ(failures[0].file, home_.file("FASTMOVE.DAT"));
  EXPECT_EQ(row(2), "Caller was Caller 2999 at 2400 with 1 Download to Check.");
  EXPECT_EQ(row(3), " 1)[DL] F.ZIP (142339 bytes) via Zmodem (CPS = 229)");
  EXPECT_EQ(colour_at(3, 1), (Colour{7, 0}));
  for (int number = 4; number <= kScreenRows; ++number) {
    EXPECT_EQ(row(number), "") << "row " << number;
  }
}

// A log of many calls over every speed class: keys met again with better, equal
// and worse rates, rates above the cap, local calls, a class pushed over ten entries.
std::vector<std::string> many_blocks() {
  // The blocks are in file order, oldest first. The opening event is no call, so the one-by-one
  // merge ends with a run that finds nothing to record.
  std::vector<std::string> blocks = {log_lines({kSeparator, "17:05 Node 3 started"})};
  const char* protocols[] = {"Zmodem", "Ymodem", "Ymodem-G", "Xmodem", "Xmodem-1K", "Kermit"};
  const char* speeds[] = {"16800", "19200", "14400", "9600", "2400", "1200", "300", "Local"};
  const int top_rates[] = {2200, 2200, 1886, 1257, 314, 157, 39, 900};
  for (int n = 0; n < 48; ++n) {
    const int speed = n % 8;
    std::vector<testing::Download> downloads;
    for (int d = 0; d < 1 + n % 3; ++d) {
      // The subtraction takes off at most 29 and every fifth call gets 5 back. For n = 10 and d =
      // 1 the speed is 14400: 1886 - 83 % 30 + 5 = 1868. Even the 300 entry, starting from 39,
      // stays above zero.
      const int rate = top_rates[speed] - (n * 7 + d * 13) % 30 + (n % 5 == 0 ? 5 : 0);
      downloads.push_back(download("F" + std::to_string(n) + ".ZIP", protocols[(n + d) % 6], rate));
    }
    blocks.push_back(call("18:" + std::to_string(10 + n), "CALLER " + std::to_string(n % 7),
                          speeds[speed], n % 2 ? "Y" : "N", downloads));
  }
  return blocks;
}

std::string joined(const std::vector<std::string>& blocks, std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    bytes += blocks[i];
  }
  return bytes;
}

// The leaderboard after merging the log's calls newest first, one after-call run each.
std::string merged_one_by_one(const std::vector<std::string>& blocks, const std::string& start) {
  testing::TempDir home;
  home.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  if (!start.empty()) {
    home.write("FASTMOVE.DAT", start);
  }
  for (std::size_t count = blocks.size(); count > 0; --count) {
    home.write("Activity.003", joined(blocks, count));
    Console console;
    EXPECT_TRUE(run_recorder(console, RecorderInput{"", {"3", home.home()}}).empty());
  }
  return home.read("FASTMOVE.DAT");
}

std::string merged_whole_log(const std::vector<std::string>& blocks, const std::string& start,
                             std::chrono::steady_clock::duration hold_limit) {
  testing::TempDir home;
  home.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  if (!start.empty()) {
    home.write("FASTMOVE.DAT", start);
  }
  home.write("Activity.003", joined(blocks, blocks.size()));
  Console console;
  EXPECT_TRUE(run_recorder(console, RecorderInput{"3", {"", home.home()}}, hold_limit).empty());
  return home.read("FASTMOVE.DAT");
}

// 1h is a hold limit the run will not reach and 0s one that is used up at once; how often the
// leaderboard is let go must not change its bytes.
TEST(WholeLogHolds, EndByteIdenticalToMergingBlockByBlock) {
  const std::vector<std::string> blocks = many_blocks();
  // 30 records of 57 bytes, half the full length. The slower classes in the log make the file grow
  // to 60 records, the 3420 bytes expected below.
  const std::string thirty_records =
      record_line("2000 YZmodem      Old Timer                       16800") + blank_records(9) +
      record_line("1800 NYmodem      Old Timer                       14400") + blank_records(19);
  for (const std::string& start : {std::string(), thirty_records}) {
    const std::string expected = merged_one_by_one(blocks, start);
    ASSERT_EQ(expected.size(), 3420u);
    EXPECT_EQ(merged_whole_log(blocks, start, 1h), expected);
    EXPECT_EQ(merged_whole_log(blocks, start, 0s), expected);
  }
}

// Bob Two's 16800 entry fits in the first ten records, which exist already; Anne One's 2400 entry
// belongs to the fourth ten. The file therefore grows from 30 to 40 records, 40 * 57 = 2280 bytes,
// and not to 60.
TEST(WholeLogHolds, ShortFileStaysShortBeyondTheClassesMerged) {
  const std::vector<std::string> blocks = {
      call("18:00", "ANNE ONE", "2400", "N", {download("A.ZIP", "Zmodem", 230)}),
      call("19:00", "BOB TWO", "16800", "Y", {download("B.ZIP", "Zmodem", 2100)})};
  const std::string thirty_records = blank_records(30);
  const std::string expected = merged_one_by_one(blocks, thirty_records);
  EXPECT_EQ(expected.size(), 2280u);
  EXPECT_EQ(merged_whole_log(blocks, thirty_records, 1h), expected);
}

// A watch's take that its time ends after each piece of the log, resumed from where
// it came each time, takes every call exactly once and leaves the leaderboard of
// taking the log block by block.
TEST(TakeCalls, ResumedPieceByPieceEqualsBlockByBlock) {
  testing::TempDir piecewise;
  testing::TempDir blockwise;
  std::string log;
  std::vector<std::uint64_t> block_starts;
  constexpr int kCalls = 60;
  for (int number = 0; number < kCalls; ++number) {
    block_starts.push_back(log.size());
    // Long lines that are no downloads, so that the log spans several pieces.
    log += call("18:00", "CALLER " + std::to_string(number), number % 2 == 0 ? "14400" : "2400",
                "Y", {download("A.ZIP", "Zmodem", 200 + (number % 4) * 10)});
    log.insert(log.size() - std::string("12:05 Logoff after 5 minutes online\r\n").size(),
               "12:02 " + std::string(30000, 'x') + "\r\n");
  }
  for (const testing::TempDir* home : {&piecewise, &blockwise}) {
    home->write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
    home->write("Activity.003", log);
  }
  const auto take_of = [&](const testing::TempDir& home, std::uint64_t from, std::uint64_t end) {
    LogTake take;
    take.run = RunContext{"003", home.home()};
    take.log_path = home.file("Activity.003");
    take.from = from;
    take.end = end;
    take.last_block_complete = true;
    take.until = std::chrono::steady_clock::time_point{};  // past: one piece a take
    return take;
  };

  std::size_t calls = 0;
  std::size_t takes = 0;
  for (std::uint64_t from = 0; from < log.size(); ++takes) {
    Console console;
    Outcome<TakenCalls> taken =
        take_calls(console, take_of(piecewise, from, log.size()), LockWait{});
    ASSERT_TRUE(taken.ok());
    ASSERT_GT(taken->taken_to, from);
    EXPECT_EQ(taken->more, taken->taken_to < log.size());
    calls += taken->recorded.calls;
    from = taken->taken_to;
  }
  EXPECT_EQ(calls, static_cast<std::size_t>(kCalls));
  EXPECT_GT(takes, 1U) << "the log fits one piece";

  block_starts.push_back(log.size());
  for (std::size_t index = 0; index + 1 < block_starts.size(); ++index) {
    Console console;
    Outcome<TakenCalls> taken = take_calls(
        console, take_of(blockwise, block_starts[index], block_starts[index + 1]), LockWait{});
    ASSERT_TRUE(taken.ok());
    EXPECT_EQ(taken->recorded.calls, 1U);
  }
  EXPECT_EQ(piecewise.read("FASTMOVE.DAT"), blockwise.read("FASTMOVE.DAT"));
}

}  // namespace
}  // namespace fm
