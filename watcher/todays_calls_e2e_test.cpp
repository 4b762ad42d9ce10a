// Today's callers through the three programs: emulated modems and telnet bridges
// connecting at 38400, 57600 and 115200 beside an old 2400 modem, a speed in no
// list and a local call, with rates at and above the cap. Without CLASSES they
// are filed in the leaderboard's own classes; with it each call is in the class
// of its speed, and the bulletin heads and measures that class by its speed.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bbs_files.h"
#include "built_programs.h"
#include "temp_dir.h"
#include "watch_run.h"

namespace fm::testing {
namespace {

constexpr std::string_view kTodaysClasses = "CLASSES=115200,57600,38400,19200,9600\r\n";

struct TodaysCall {
  const char* caller;  // as the BBS logs it
  const char* shown;   // as the leaderboard keeps it
  const char* speed;
  const char* protocol;
  const char* rate;
};

// Oldest first. Every one has MNP, so a protocol is one entry of a class.
constexpr TodaysCall kCalls[] = {
    {"ANNA ONE", "Anna One", "57600", "Zmodem", "5512"},
    {"BERT TWO", "Bert Two", "57600", "Ymodem", "41230"},  // an unthrottled line: above the cap
    {"CARL", "Carl", "38400", "Zmodem", "3600"},
    {"DORA", "Dora", "115200", "Zmodem", "11012"},
    {"EMIL", "Emil", "2400", "SEAlink", "231"},
    {"FRED", "Fred", "33600", "Zmodem", "3300"},  // in no list
    {"SYSOP", "Sysop", "Local", "Xmodem", "9000"},
    {"GINA", "Gina", "115200", "Kermit", "15091"},    // at the cap of 115200 x 1.31 / 10
    {"HUGO", "Hugo", "115200", "Ymodem-G", "15092"},  // one above it
    {"HANS", "Hans", "19200", "Zmodem", "1900"},
};

std::string todays_block(const TodaysCall& call) {
  return one_download_block(call.caller, call.speed, Download{call.protocol, call.rate});
}

std::string todays_log() {
  std::string log;
  for (const TodaysCall& call : kCalls) {
    log += todays_block(call);
  }
  return log;
}

// Where a caller's entry stands: its class, its rate text and its speed field.
struct Filed {
  int speed_class = 0;
  std::string rate;
  std::string speed;
  friend bool operator==(const Filed&, const Filed&) = default;
  friend void PrintTo(const Filed& filed, std::ostream* out) {
    *out << "class " << filed.speed_class << " rate '" << filed.rate << "' speed '" << filed.speed
         << "'";
  }
};

std::string trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::map<std::string, Filed> filed_callers(std::string_view leaderboard) {
  std::map<std::string, Filed> filed;
  for (int number = 1; number <= 60; ++number) {
    const std::string_view entry = record(leaderboard, number);
    const std::string caller = trimmed(entry.substr(18, 32));
    if (!caller.empty()) {
      filed[caller] =
          Filed{(number - 1) / 10 + 1, trimmed(entry.substr(0, 5)), trimmed(entry.substr(50, 5))};
    }
  }
  return filed;
}

// The callers an entry is expected for; a caller left out has none: a download
// above the cap enters no class, and one that loses to another of its class with
// the same protocol is not kept.
const std::map<std::string, Filed> kFiledInTheOwnClasses = {
    {"Dora", {6, "11012", "11520"}},
    {"Emil", {4, "231", "2400"}},
    {"Gina", {6, "15091", "11520"}},
    {"Hans", {1, "1900", "16800"}},
};
const std::map<std::string, Filed> kFiledInTodaysClasses = {
    {"Anna One", {2, "5512", "57600"}}, {"Carl", {3, "3600", "38400"}},
    {"Dora", {1, "11012", "11520"}},    {"Emil", {6, "231", "2400"}},
    {"Fred", {6, "3300", "33600"}},     {"Gina", {1, "15091", "11520"}},
    {"Hans", {4, "1900", "19200"}},
};

struct Configured {
  const char* what;
  std::string config;
  const std::map<std::string, Filed>* filed;
};

std::vector<Configured> configurations() {
  return {
      {"the leaderboard's own classes", "MNPEXTRA=30\r\n", &kFiledInTheOwnClasses},
      {"today's classes", "MNPEXTRA=30\r\n" + std::string(kTodaysClasses), &kFiledInTodaysClasses}};
}

TEST(TodaysCalls, BothRecorderModesFileEachCallInTheClassOfItsSpeed) {
  for (const Configured& configured : configurations()) {
    SCOPED_TRACE(configured.what);
    TempDir whole_log;
    whole_log.write("FASTMOVE.CFG", configured.config);
    whole_log.write("Activity.001", todays_log());
    ASSERT_EQ(run_program(recorder_launch(whole_log.home(), 1, {"1"})).exit_status, 0);
    EXPECT_EQ(filed_callers(whole_log.read("FASTMOVE.DAT")), *configured.filed);

    TempDir after_calls;
    after_calls.write("FASTMOVE.CFG", configured.config);
    std::string log;
    for (const TodaysCall& call : kCalls) {
      log += todays_block(call);
      after_calls.write("Activity.001", log);
      ASSERT_EQ(run_program(recorder_launch(after_calls.home(), 1)).exit_status, 0);
    }
    EXPECT_EQ(filed_callers(after_calls.read("FASTMOVE.DAT")), *configured.filed);
  }
}

// The visible columns of a display file line: its colour codes take none.
std::size_t visible_columns(std::string_view line) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const std::size_t code_end = line[at] == '@' ? line.find('@', at + 1) : std::string_view::npos;
    if (code_end != std::string_view::npos && code_end - at == 3) {
      at = code_end;
    } else {
      ++columns;
    }
  }
  return columns;
}

std::vector<std::string_view> display_lines(std::string_view display) {
  std::vector<std::string_view> lines;
  for (std::size_t end = display.find("\r\n"); end != std::string_view::npos;
       end = display.find("\r\n")) {
    lines.push_back(display.substr(0, end));
    display.remove_prefix(end + 2);
  }
  return lines;
}

// The efficiency the bulletin gives each caller, by the caller's name.
std::map<std::string, int> efficiencies(std::string_view display) {
  std::map<std::string, int> shown;
  for (const std::string_view line : display_lines(display)) {
    const std::size_t using_at = line.find(" using ");
    const std::size_t percent = line.find("% Efficient)");
    if (using_at != std::string_view::npos && percent != std::string_view::npos) {
      shown[trimmed(line.substr(line.find_first_not_of(' '), using_at - 10))] =
          std::stoi(std::string(line.substr(percent - 3, 3)));
    }
  }
  return shown;
}

class TodaysBulletin : public ::testing::Test {
 protected:
  std::string bulletin_of(const std::string& config) {
    home_.write("FASTMOVE.CFG", config);
    home_.write("Activity.001", todays_log());
    EXPECT_EQ(run_program(recorder_launch(home_.home(), 1, {"1"})).exit_status, 0);
    const ProgramOutcome made = run_program(bulletin_launch(home_.home(), home_.home()));
    EXPECT_EQ(made.exit_status, 0);
    console_ = made.out;
    return home_.read("FASTMOVE.BBS");
  }

  TempDir home_;
  std::string console_;
};

TEST_F(TodaysBulletin, ClassesAreHeadedAndMeasuredByTheirConfiguredSpeeds) {
  const std::string display =
      bulletin_of("MNPEXTRA=30\r\nJSONFILE=TOP.JSON\r\n" + std::string(kTodaysClasses));
  const std::map<int, std::vector<ShownLeader>> shown = shown_leaders(display);
  const std::map<int, std::vector<ShownLeader>> expected = {
      {115200, {{"Gina", "Kermit", 15091}, {"Dora", "Zmodem", 11012}}},
      {57600, {{"Anna One", "Zmodem", 5512}}},
      {38400, {{"Carl", "Zmodem", 3600}}},
      {19200, {{"Hans", "Zmodem", 1900}}},
      // The class of other speeds is headed by its first leader's speed, as ever.
      {33600, {{"Fred", "Zmodem", 3300}, {"Emil", "SEAlink", 231}}},
  };
  EXPECT_EQ(shown, expected);
  const std::map<std::string, int> expected_efficiencies = {
      {"Gina", 130}, {"Dora", 95}, {"Anna One", 95}, {"Carl", 93},
      {"Hans", 98},  {"Fred", 98}, {"Emil", 6}};
  EXPECT_EQ(efficiencies(display), expected_efficiencies);
  for (const std::string_view line : display_lines(display)) {
    EXPECT_LE(visible_columns(line), 80U) << line;
  }
  EXPECT_NE(console_.find("at 115200 baud"), std::string::npos);
  const std::string json = home_.read("TOP.JSON");
  EXPECT_NE(json.find("\"class_speed\": 115200,\n      \"heading_speed\": 115200,\n"
                      "      \"nominal_rate_cps\": 11520,"),
            std::string::npos)
      << json;
}

TEST_F(TodaysBulletin, ShowBaudNamesClassesByTheConfiguredSpeeds) {
  const struct {
    const char* show_baud;
    std::vector<int> headings;
  } cases[] = {
      {"SHOWBAUD=115200,300\r\n", {33600, 115200}},
      {"SHOWBAUD=16800,2400\r\n", {}},  // the own classes' speeds name none now
      {"SHOWBAUD=19200\r\n", {19200}},
  };
  for (const auto& c : cases) {
    const std::string display =
        bulletin_of(std::string(c.show_baud) + "MNPEXTRA=30\r\n" + std::string(kTodaysClasses));
    std::vector<int> headings;
    for (const auto& [speed, leaders] : shown_leaders(display)) {
      headings.push_back(speed);
    }
    EXPECT_EQ(headings, c.headings) << c.show_baud;
  }
}

TEST_F(TodaysBulletin, AListThatIsNoClassListLeavesTheOwnClasses) {
  const std::string own = bulletin_of("MNPEXTRA=30\r\n");
  const std::string own_board = home_.read("FASTMOVE.DAT");
  for (const char* bad :
       {"CLASSES=115200,115200\r\n", "CLASSES=ALL\r\n", "CLASSES=1,2,3,4,5,6\r\n"}) {
    home_.write("FASTMOVE.DAT", "");
    EXPECT_EQ(bulletin_of("MNPEXTRA=30\r\n" + std::string(bad)), own) << bad;
    EXPECT_EQ(home_.read("FASTMOVE.DAT"), own_board) << bad;
  }
}

// --check's lines that begin with the label.
std::vector<std::string> check_lines(const std::string& out, const std::string& label) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', start)) {
    const std::string line = out.substr(start, end - start);
    if (line.starts_with(label + ": ")) {
      lines.push_back(line.substr(label.size() + 2));
    }
    start = end + 1;
  }
  return lines;
}

bool any_holds(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&text](const std::string& line) {
    return line.find(text) != std::string::npos;
  });
}

TEST(TodaysCalls, CheckExplainsTheBoardAndNamesTheRecordsOfFormerClasses) {
  TempDir home;
  home.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  home.write("Activity.001", todays_log());
  ASSERT_EQ(run_program(recorder_launch(home.home(), 1, {"1"})).exit_status, 0);
  const ProgramOutcome before = run_program(recorder_launch(home.home(), 1, {"--check"}));
  EXPECT_EQ(before.exit_status, 1);
  const std::vector<std::string> calls = check_lines(before.out, "Calls");
  EXPECT_TRUE(any_holds(calls, "115200, 57600, 38400 and 33600 share class 6")) << before.out;
  EXPECT_TRUE(any_holds(calls, "MNPEXTRA=615 would admit them all")) << before.out;
  EXPECT_TRUE(any_holds(calls, "a line for these calls: CLASSES=115200,57600,38400,33600,19200"))
      << before.out;

  home.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n" + std::string(kTodaysClasses));
  const ProgramOutcome changed = run_program(recorder_launch(home.home(), 1, {"--check"}));
  EXPECT_EQ(changed.exit_status, 1);
  const std::vector<std::string> board = check_lines(changed.out, "FASTMOVE.DAT");
  EXPECT_TRUE(any_holds(board,
                        "record 1 (115200) recorded at 16800, which belongs in 300 and all "
                        "other speeds"))
      << changed.out;
  EXPECT_TRUE(any_holds(board, "recorded at 11520, which belongs in 115200")) << changed.out;
  // Only the speeds in no list are left to share the class of other speeds.
  EXPECT_TRUE(any_holds(check_lines(changed.out, "Calls"), "33600 and 2400 share class 6"))
      << changed.out;
  EXPECT_EQ(check_lines(changed.out, "Calls").front().find("the newest 10 callers' calls"), 0U);

  // The rebuild the finding asks for leaves no record out of its class.
  home.write("FASTMOVE.DAT", "");
  ASSERT_EQ(run_program(recorder_launch(home.home(), 1, {"1"})).exit_status, 0);
  const ProgramOutcome rebuilt = run_program(recorder_launch(home.home(), 1, {"--check"}));
  EXPECT_FALSE(any_holds(check_lines(rebuilt.out, "FASTMOVE.DAT"), "which belongs in"))
      << rebuilt.out;
}

TEST(TodaysCalls, TheWatchFilesThemAsTheProgramsRunByHand) {
  for (const Configured& configured : configurations()) {
    SCOPED_TRACE(configured.what);
    Bbs watched;
    Bbs by_hand;
    watched.home.write("FASTMOVE.CFG", configured.config);
    by_hand.home.write("FASTMOVE.CFG", configured.config);
    Watch watch(watched, kQuick);
    ASSERT_TRUE(watch.wait_for_lines(1));
    std::string all;
    for (const TodaysCall& call : kCalls) {
      all += todays_block(call);
      append(by_hand.home, "Activity.001", todays_block(call));
      run_by_hand(by_hand, 1);
    }
    append(watched.home, "Activity.001", all);
    ASSERT_TRUE(watch.wait_for_lines(1 + std::size(kCalls)));
    expect_files_as_by_hand(watched, by_hand);
  }
}

}  // namespace
}  // namespace fm::testing
