#include "leaderboard_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs/leaderboard_file.h"
#include "text/text_ops.h"

namespace fm {
namespace {

constexpr float kDefaultFactor = 1.31f;  // MNPEXTRA 30

// The widths add up to 5 + 1 + 12 + 32 + 5 = 55, a record of 57 without its CR LF. with_record
// puts this text in place of kEntryLength bytes, so another length would shift the records after
// it.
std::string entry(std::string_view rate, std::string_view caller, std::string_view speed) {
  return fit_to_width(rate, 5) + "Y" + fit_to_width("Zmodem", 12) + fit_to_width(caller, 32) +
         fit_to_width(speed, 5);
}

std::string blank_file() {
  std::string bytes;
  for (int record = 0; record < kRecordCount; ++record) {
    bytes += record_bytes(Entry::blank());
  }
  return bytes;
}

// The bytes with record n (1 to 60) holding text.
std::string with_record(std::string bytes, int number, const std::string& text) {
  bytes.replace(static_cast<std::size_t>(number - 1) * kRecordLength, kEntryLength, text);
  return bytes;
}

std::vector<std::string> problems(std::string_view bytes, std::uint64_t size) {
  CheckReport report;
  check_leaderboard(bytes, size, kDefaultFactor, 30, SpeedClasses(), "FASTMOVE.DAT", report);
  std::vector<std::string> texts;
  for (const Finding& finding : report.findings()) {
    if (finding.problem) {
      texts.push_back(finding.text);
    }
  }
  return texts;
}

TEST(LeaderboardCheck, ABlankFileHasNoLeaderAndNoProblem) {
  CheckReport report;
  check_leaderboard(blank_file(), kFileLength, kDefaultFactor, 30, SpeedClasses(), "FASTMOVE.DAT",
                    report);
  ASSERT_EQ(report.findings().size(), 6U);
  EXPECT_EQ(report.findings().front().text, "16800: no leader");
  EXPECT_EQ(report.findings().back().text, "300 and all other speeds: no leader");
  EXPECT_EQ(report.problem_count(), 0U);
}

TEST(LeaderboardCheck, NamesTheLeadersOfAClass) {
  const std::string bytes =
      with_record(with_record(blank_file(), 11, entry("1610", "Mike", "14400")), 12,
                  entry("1499", "Linda Chen", "14400"));
  CheckReport report;
  check_leaderboard(bytes, kFileLength, kDefaultFactor, 30, SpeedClasses(), "FASTMOVE.DAT", report);
  EXPECT_EQ(report.findings()[1].text,
            "14400: 2 leaders, at the top 1610 cps by Mike, Zmodem with MNP");
}

// The fields follow the columns of the case table below, which matters more here than padding.
struct CapCase {  // NOLINT(clang-analyzer-optin.performance.Padding)
  const char* what;
  int record;
  std::string text;
  bool above;
};

TEST(LeaderboardCheck, EntriesAboveTodaysCapAreProblems) {
  // The limits fit a tenth of the speed times 1.31 with the fraction dropped: 16800 gives 2200.8,
  // so 2200 passes and 2201 does not; 4800 gives 628.8 and 300 gives 39.3.
  const CapCase cases[] = {
      {"16800 at its cap", 1, entry("2200", "A", "16800"), false},
      {"16800 above its cap", 1, entry("2201", "A", "16800"), true},
      {"1200 above its cap", 41, entry("158", "A", "1200"), true},
      {"other speeds: the entry's own 4800", 51, entry("628", "A", "4800"), false},
      {"other speeds: above 4800's cap", 51, entry("629", "A", "4800"), true},
      {"other speeds: a local call's cap is 0", 51, entry("10", "A", "0"), true},
      {"other speeds: no speed, the class's 300", 51, entry("39", "A", ""), false},
  };
  for (const CapCase& c : cases) {
    const std::vector<std::string> found =
        problems(with_record(blank_file(), c.record, c.text), kFileLength);
    EXPECT_EQ(found.size(), c.above ? 1U : 0U) << c.what;
    // EXPECT_EQ lets the test go on after a failure, so found may be empty here.
    if (c.above && !found.empty()) {
      EXPECT_TRUE(found[0].starts_with("record " + std::to_string(c.record) + " (")) << found[0];
    }
  }
  EXPECT_EQ(problems(with_record(blank_file(), 1, entry("2201", "A", "16800")), kFileLength)[0],
            "record 1 (16800, place 1): 2201 cps by A, Zmodem with MNP, is above today's cap of "
            "2200 cps (MNPEXTRA 30): FASTMOVE would not admit it now; raise MNPEXTRA, or blank "
            "the record");
}

TEST(LeaderboardCheck, SizeAndRecordEndsOtherThanTheProgramsWrite) {
  const std::string blank = blank_file();
  // 1710 bytes are exactly 30 records, so the size is the one problem and no record end adds
  // another.
  EXPECT_EQ(problems(blank.substr(0, 1710), 1710).size(), 1U);
  // Only the size passed is larger; the bytes stay at the first 3420, as check_leaderboard expects
  // them.
  EXPECT_EQ(problems(blank, kFileLength + 1).size(), 1U);
  std::string edited = blank;
  // Record 3 ends before offset 3 * 57 = 171, so its LF is at 170; record 7's CR is at 399 - 2 =
  // 397.
  edited[3 * kRecordLength - 1] = ' ';   // record 3's LF
  edited[7 * kRecordLength - 2] = '\n';  // record 7's CR
  EXPECT_EQ(problems(edited, kFileLength),
            std::vector<std::string>{"records 3, 7 do not end in CR LF: the file was edited, or "
                                     "is no leaderboard; the programs read each field from its "
                                     "place all the same"});
}

std::vector<std::string> problems_under(std::string_view bytes, const SpeedClasses& classes) {
  CheckReport report;
  check_leaderboard(bytes, kFileLength, kDefaultFactor, 30, classes, "FASTMOVE.DAT", report);
  std::vector<std::string> texts;
  for (const Finding& finding : report.findings()) {
    if (finding.problem) {
      texts.push_back(finding.text);
    }
  }
  return texts;
}

// A board recorded under CLASSES=115200,57600, and one of the same calls recorded
// under the leaderboard's own classes.
std::string board_of_todays_classes() {
  std::string bytes = with_record(blank_file(), 1, entry("15091", "Gina", "11520"));
  bytes = with_record(bytes, 11, entry("5512", "Anna", "57600"));
  return with_record(bytes, 51, entry("231", "Emil", "2400"));
}
std::string board_of_the_own_classes() {
  std::string bytes = with_record(blank_file(), 31, entry("231", "Emil", "2400"));
  return with_record(bytes, 51, entry("15091", "Gina", "11520"));
}

TEST(LeaderboardCheck, RecordsStandInTheClassesInForceAndAreCappedByTheirSpeeds) {
  const SpeedClasses todays = *SpeedClasses::from_list("115200,57600");
  EXPECT_EQ(problems_under(board_of_todays_classes(), todays), std::vector<std::string>{})
      << "15091 is within 115200's cap of 15091";
  EXPECT_EQ(problems_under(board_of_the_own_classes(), SpeedClasses()).size(), 1U)
      << "the class of other speeds caps a record by its own cut speed, 11520";

  const struct {
    const char* what;
    std::string board;
    SpeedClasses classes;
    std::vector<std::string> misfiled;
  } cases[] = {
      {"CLASSES removed",
       board_of_todays_classes(),
       SpeedClasses(),
       {"record 1 (16800) recorded at 11520, which belongs in 300 and all other speeds",
        "record 11 (14400) recorded at 57600, which belongs in 300 and all other speeds",
        "record 51 (300 and all other speeds) recorded at 2400, which belongs in 2400"}},
      {"CLASSES set",
       board_of_the_own_classes(),
       todays,
       {"record 31 (class 4 (no CLASSES speed)) recorded at 2400, which belongs in 300 and "
        "all other speeds",
        "record 51 (300 and all other speeds) recorded at 11520, which belongs in "
        "115200"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> found = problems_under(c.board, c.classes);
    ASSERT_FALSE(found.empty()) << c.what;
    const std::string& named = found.back();
    for (const std::string& record : c.misfiled) {
      EXPECT_NE(named.find(record), std::string::npos) << c.what << ": " << named;
    }
    EXPECT_NE(named.find("rebuild the leaderboard from the logs"), std::string::npos) << named;
  }
}

}  // namespace
}  // namespace fm
