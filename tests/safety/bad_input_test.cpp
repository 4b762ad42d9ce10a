// Input of any kind: random bytes in the activity log, the configuration or the
// leaderboard file, over-long lines and a huge log without a line end. The
// programs end normally, touch no record outside the merged class, and keep
// their memory bounded.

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

#if defined(__SANITIZE_ADDRESS__)
#define FASTMOVE_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FASTMOVE_TEST_SANITIZED 1
#endif
#endif

namespace fm::testing {
namespace {

constexpr std::size_t kMaxLine = 32767;
constexpr long kPeakMemoryLimitKib = 64L * 1024;
constexpr const char* kConfig = "MNPEXTRA=30\r\n";

// Pieces of real log lines, put into well-formed logs at random places.
constexpr const char* kPieces[] = {
    "-----", "\r\n",  "\r",   "\n",    "[",      " [",    " at ", "16800", "19200",
    "0",     "MNP:Y", "MNP",  "(CPS ", "(CPS =", ") via", " (",   ")",     "[DL] A.ZIP",
    " ",     "99999", "\x1a", "1E30",  "-1",     "\t",    "\xff", "\0"};

// Calls of random callers, speeds and downloads, then damaged: bytes replaced,
// pieces of log lines inserted, stretches cut out.
std::string damaged_log(std::uint32_t seed, int calls, int damages) {
  static constexpr const char* kSpeeds[] = {"16800", "19200", "14400", "9600", "2400",
                                            "1200",  "300",   "0",     "4800", "Local"};
  static constexpr const char* kProtocols[] = {"Zmodem", "Ymodem-G", "Kermit", "Xmodem-1K", ""};
  std::mt19937 generator(seed);
  const auto pick = [&generator](std::size_t count) { return generator() % count; };
  std::string log;
  for (int i = 0; i < calls; ++i) {
    CallSpec call;
    call.caller = "CALLER " + std::to_string(pick(5));
    call.speed = kSpeeds[pick(std::size(kSpeeds))];
    call.mnp_flag = pick(2) == 0 ? 'Y' : 'N';
    for (std::size_t d = pick(4); d > 0; --d) {
      call.downloads.push_back(
          {kProtocols[pick(std::size(kProtocols))], std::to_string(1 + pick(2500))});
    }
    log += call_block(call);
  }
  for (int i = 0; i < damages; ++i) {
    const std::size_t at = pick(log.size());
    switch (pick(3)) {
      case 0:
        log[at] = static_cast<char>(generator() & 0xFF);
        break;
      case 1:
        log.insert(at, kPieces[pick(std::size(kPieces))]);
        break;
      default:
        log.erase(at, pick(40));
    }
  }
  return log;
}

struct RandomLog {
  const char* name;
  std::string bytes;
};

std::vector<RandomLog> random_logs() {
  std::vector<RandomLog> logs;
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    logs.push_back({"random bytes", random_bytes(seed, std::size_t{1000} * seed * seed)});
    logs.push_back({"damaged calls", damaged_log(seed, 10 * static_cast<int>(seed), 40)});
  }
  return logs;
}

// Every record of a leaderboard ends with CR LF; the file is complete.
void expect_whole_leaderboard(const std::string& leaderboard) {
  ASSERT_EQ(leaderboard.size(), kLeaderboardBytes);
  for (int number = 1; number <= 60; ++number) {
    EXPECT_EQ(record(leaderboard, number).substr(55), "\r\n") << "record " << number;
  }
}

class BadInput : public ::testing::Test {
 protected:
  void SetUp() override { home_.write("FASTMOVE.CFG", kConfig); }

  ProgramOutcome run_recorder(std::vector<std::string> arguments = {}) {
    return run_program(recorder_launch(home_.home(), 1, std::move(arguments)));
  }

  TempDir home_;
};

TEST_F(BadInput, RandomLogsChangeAtMostTheMergedClass) {
  int merged = 0;
  for (const RandomLog& log : random_logs()) {
    SCOPED_TRACE(std::string(log.name) + " of " + std::to_string(log.bytes.size()) + " bytes");
    home_.write("Activity.001", log.bytes);
    home_.write("FASTMOVE.DAT", filled_leaderboard());

    const ProgramOutcome after_call = run_recorder();
    ASSERT_EQ(after_call.exit_status, 0) << after_call.err;
    EXPECT_EQ(after_call.err, "");
    const std::string leaderboard = home_.read("FASTMOVE.DAT");
    expect_whole_leaderboard(leaderboard);
    const std::size_t changed = changed_classes(filled_leaderboard(), leaderboard).size();
    EXPECT_LE(changed, 1u);
    merged += static_cast<int>(changed);

    const ProgramOutcome whole_log = run_recorder({"1"});
    ASSERT_EQ(whole_log.exit_status, 0) << whole_log.err;
    EXPECT_EQ(whole_log.err, "");
    expect_whole_leaderboard(home_.read("FASTMOVE.DAT"));
  }
  // The damaged logs still hold calls that reach the leaderboard.
  EXPECT_GT(merged, 0);
}

// A node text with a path separator names no activity log, even where the path it
// makes leads to a log: the run stops as for a missing one and merges nothing.
TEST_F(BadInput, NodeTextWithAPathSeparatorNamesNoActivityLog) {
  struct Case {
    const char* wcnodeid;
    std::vector<std::string> arguments;
    const char* node;  // the last three characters, as the stop shows them
  };
  const Case cases[] = {{"../../etc/x", {}, "c/x"}, {"1", {"1/x"}, "1/X"}};
  CallSpec call;
  call.downloads = {{"Zmodem", "1500"}};
  for (const Case& c : cases) {
    const std::filesystem::path log = home_.file(std::string("Activity.") + c.node);
    std::filesystem::create_directories(log.parent_path());
    std::ofstream(log, std::ios::binary) << call_block(call);
    ProgramLaunch launch = recorder_launch(home_.home(), 1, c.arguments);
    launch.environment = {{"WCNODEID", c.wcnodeid}, {"HOMEPATH", home_.home()}};

    const ProgramOutcome outcome = run_program(launch);

    EXPECT_EQ(outcome.exit_status, 0) << c.wcnodeid << ": " << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_NE(
        outcome.out.find(std::string("*** Activity Log NOT found for Node ") + c.node + "! ***"),
        std::string::npos)
        << outcome.out;
    EXPECT_FALSE(home_.exists("FASTMOVE.DAT")) << c.wcnodeid;
  }
}

TEST_F(BadInput, RandomConfigurationsEndNormally) {
  CallSpec call;
  call.downloads = {{"Zmodem", "1500"}};
  home_.write("Activity.001", call_block(call));
  TempDir bulletin_dir;
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::string config = random_bytes(seed, std::size_t{500} * seed);
    // The bulletin goes where the test says: the last OUTPUT line decides, and no
    // code 26 may end the file before it.
    std::erase(config, '\x1a');
    config += "\r\nOUTPUT=" + bulletin_dir.file("Top.bbs") + "\r\n";
    home_.write("FASTMOVE.CFG", config);
    home_.write("FASTMOVE.DAT", filled_leaderboard());

    const ProgramOutcome recorded = run_recorder();
    ASSERT_EQ(recorded.exit_status, 0) << recorded.err;
    for (const int changed : changed_classes(filled_leaderboard(), home_.read("FASTMOVE.DAT"))) {
      EXPECT_EQ(changed, 1);
    }

    const ProgramOutcome bulletin = run_program(bulletin_launch(home_.home(), bulletin_dir.home()));
    ASSERT_EQ(bulletin.exit_status, 0) << bulletin.err;
    EXPECT_TRUE(bulletin_dir.read("Top.bbs").ends_with("\r\n"));
  }
}

// Random leaderboard files, shorter and longer than 60 records: only the ten records
// of the call's class (9600, class 3) are written, the file growing to its end.
TEST_F(BadInput, RandomLeaderboardKeepsEveryOtherByte) {
  CallSpec call;
  call.speed = "9600";
  call.downloads = {{"Zmodem", "900"}};
  home_.write("Activity.001", call_block(call));
  TempDir bulletin_dir;
  std::uint32_t seed = 10;
  for (const std::size_t length : {std::size_t{100}, class_begin(3) + 7, kLeaderboardBytes - 1,
                                   kLeaderboardBytes, std::size_t{5000}}) {
    SCOPED_TRACE("leaderboard of " + std::to_string(length) + " bytes");
    const std::string before = random_bytes(++seed, length);
    home_.write("FASTMOVE.DAT", before);

    const ProgramOutcome recorded = run_recorder();
    ASSERT_EQ(recorded.exit_status, 0) << recorded.err;
    const std::string after = home_.read("FASTMOVE.DAT");
    ASSERT_EQ(after.size(), std::max(length, class_end(3)));
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (i >= class_begin(3) && i < class_end(3)) {
        continue;
      }
      // What lay beyond the old end reads as bytes of value 0.
      ASSERT_EQ(after[i], i < before.size() ? before[i] : '\0') << "byte " << i;
    }
    EXPECT_EQ(record(after, 30).substr(55), "\r\n");

    const ProgramOutcome bulletin = run_program(bulletin_launch(home_.home(), bulletin_dir.home()));
    ASSERT_EQ(bulletin.exit_status, 0) << bulletin.err;
    EXPECT_TRUE(bulletin_dir.read("FASTMOVE.BBS").ends_with("\r\n"));
  }
}

// A caller who types display codes into the name, as the BBS logs it: the recorder
// keeps the name (its letters in the case it gives every name), and the bulletin
// shows it as text in the display file and in the terminal forms, never as a
// colour or a cleared screen for the next callers.
TEST_F(BadInput, DisplayCodesInACallersNameReachNoScreenAsCodes) {
  CallSpec call;
  call.caller = "HI @00@HIDDEN @07@ @CLS@";
  call.downloads = {{"Zmodem", "1500"}};
  home_.write("Activity.001", call_block(call));
  TempDir bulletin_dir;
  home_.write("FASTMOVE.CFG", "ANSIFILE=TOP.ANS\r\nUTF8FILE=TOP.UTF\r\n");
  ASSERT_EQ(run_recorder().exit_status, 0);
  ASSERT_NE(home_.read("FASTMOVE.DAT").find("@00@"), std::string::npos) << "the name was changed";

  const ProgramOutcome bulletin = run_program(bulletin_launch(home_.home(), bulletin_dir.home()));
  ASSERT_EQ(bulletin.exit_status, 0) << bulletin.err;
  for (const char* form : {"FASTMOVE.BBS", "TOP.ANS", "TOP.UTF"}) {
    const std::string text = bulletin_dir.read(form);
    const std::size_t start = text.find("?00@");
    ASSERT_NE(start, std::string::npos) << form << "\n" << text;
    const std::string line = text.substr(start, text.find("\r\n", start) - start);
    EXPECT_EQ(line.find('@' + std::string("00@")), std::string::npos) << form << ": " << line;
    EXPECT_NE(line.find("?00@hidden ?07@ ?cls@ using Zmodem"), std::string::npos)
        << form << ": " << line;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << form << ": " << line;
  }
}

// A download line of 40000 characters whose rate ends exactly at column 32767 and
// goes on with a digit after it: only the cut line gives the rate 1500, which is
// below the cap; 15007 would be blanked, 150 would be a different entry.
TEST_F(BadInput, OverlongLogLineKeepsItsFirst32767Characters) {
  std::string line = "12:01:00    [DL] BIG";
  const std::string rest = ".ZIP (1 bytes) via Zmodem (CPS = 1500";
  line += std::string(kMaxLine - line.size() - rest.size(), 'x') + rest;
  ASSERT_EQ(line.size(), kMaxLine);
  line += "7)" + std::string(40000 - kMaxLine - 2, 'y');
  CallSpec call;
  std::string block = call_block(call);
  block.insert(block.find("12:05 Logoff"), line + "\r\n");
  home_.write("Activity.001", block);

  const ProgramOutcome outcome = run_recorder();

  ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_EQ(home_.read("FASTMOVE.DAT").substr(0, 57),
            entry_text("1500", "Y", "Zmodem", "John Smith", "16800") + "\r\n");
}

// MNPEXTRA's value ends with "4" in column 32767 and "0" after it: the cut line
// gives the factor 1.05 and a cap of 1763 at 16800, so 1700 stands and 2000 does
// not. Uncut (40) both would stand; cut one shorter (nothing) neither.
TEST_F(BadInput, OverlongConfigurationLineKeepsItsFirst32767Characters) {
  std::string config = "MNPEXTRA=";
  config += std::string(kMaxLine - 1 - config.size(), ' ') + "4";
  ASSERT_EQ(config.size(), kMaxLine);
  home_.write("FASTMOVE.CFG", config + "0\r\n");
  CallSpec call;
  call.downloads = {{"Zmodem", "1700"}, {"Kermit", "2000"}};
  home_.write("Activity.001", call_block(call));

  const ProgramOutcome outcome = run_recorder();

  ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
  const std::string leaderboard = home_.read("FASTMOVE.DAT");
  EXPECT_EQ(record(leaderboard, 1),
            entry_text("1700", "Y", "Zmodem", "John Smith", "16800") + "\r\n");
  EXPECT_EQ(record(leaderboard, 2), std::string(55, ' ') + "\r\n");
}

// 64 MiB without a single line end is one line, cut to its first 32767 characters;
// the block it forms holds no call, so the leaderboard is not touched.
TEST_F(BadInput, HugeLogWithoutLineEndEndsNormallyInBoundedMemory) {
  {
    std::ofstream log(home_.file("Activity.001"), std::ios::binary);
    const std::string chunk(1 << 20, 'x');
    for (int mib = 0; mib < 64; ++mib) {
      log << chunk;
    }
  }
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"1"}}) {
    SCOPED_TRACE(arguments.empty() ? "after a call" : "whole log");
    const ProgramOutcome outcome = run_recorder(arguments);
    ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("FASTMOVE Version 1.7"), std::string::npos);
    EXPECT_FALSE(home_.exists("FASTMOVE.DAT"));
#ifndef FASTMOVE_TEST_SANITIZED
    EXPECT_LT(outcome.peak_rss_kib, kPeakMemoryLimitKib);
#endif
  }
}

}  // namespace
}  // namespace fm::testing
