#include "leaderboard_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs/leaderboard_file.h"
#include "text/text_ops.h"

namespace fm {
namespace {

constexpr float kDefaultFactor = 1.31f;  // MNPEXTRA 30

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
  EXPECT_EQ(problems(blank.substr(0, 1710), 1710).size(), 1U);
  EXPECT_EQ(problems(blank, kFileLength + 1).size(), 1U);
  std::string edited = blank;
  edited[3 * kRecordLength - 1] = ' ';   // record 3's LF
  edited[7 * kRecordLength - 2] = '\n';  // record 7's CR
  EXPECT_EQ(problems(edited, kFileLength),
            std::vector<std::string>{"records 3, 7 do not end in CR LF: the file was edited, or "
                                     "is no leaderboard; the programs read each field from its "
                                     "place all the same"});
}

}  // namespace
}  // namespace fm
