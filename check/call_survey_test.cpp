#include "call_survey.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bbs/reverse_line_reader.h"
#include "bbs_files.h"
#include "temp_dir.h"

namespace fm {

namespace {

using testing::call_block;
using testing::CallSpec;
using testing::Download;

TEST(AdmittingMnpExtra, TheSmallestWholeAllowanceWhoseCapReachesTheRate) {
  const struct {
    float speed;
    float rate;
    std::optional<int> extra;
  } cases[] = {
      {57600, 41230, 615},     // 57600 x 7.16 / 10 = 41241.6; at 614, 41184
      {115200, 15091, 30},     // exactly the cap at 30
      {115200, 15092, 31},     // 115200 x 1.32 / 10 = 15206.4
      {2400, 315, 31},         // 2400 x 1.31 / 10 = 314.4; 2400 x 1.32 / 10 = 316.8
      {16800, 100, 0},         // admitted without any allowance
      {0, 100, std::nullopt},  // a local call's cap stays 0
      {300, 1e9f, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(admitting_mnp_extra(c.speed, c.rate), c.extra) << c.speed << " " << c.rate;
  }
}

std::string call_at(const char* caller, const char* speed, const char* protocol, const char* rate) {
  return one_download_block(caller, speed, Download{protocol, rate});
}

// Today's calls: emulated modems at 57600 and 115200, an old 2400 modem, a local call.
std::string todays_log() {
  return call_at("ANNA ONE", "57600", "Zmodem", "5512") +
         call_at("BERT TWO", "57600", "Ymodem", "41230") +
         call_at("DORA", "115200", "Zmodem", "11012") + call_at("EMIL", "2400", "SEAlink", "231") +
         call_at("SYSOP", "Local", "Xmodem", "9000") +
         call_at("HUGO", "115200", "Ymodem-G", "15092");
}

std::vector<Finding> survey_of(const std::string& log, const std::string& config) {
  testing::TempDir home;
  home.write("Activity.001", log);
  OptionsBuilder builder;
  builder.apply(config);
  CallSurvey survey(builder.options(), 30);
  EXPECT_TRUE(survey_log(home.file("Activity.001"), survey).ok());
  CheckReport report;
  survey.describe("Calls", report);
  return report.findings();
}

TEST(CallSurvey, TodaysCallsInTheOwnClassesShareOneClassAndLoseTheirSixthDigit) {
  const std::vector<Finding> findings = survey_of(todays_log(), "");
  const std::vector<Finding> expected = {
      {"Calls",
       "the newest 6 callers' calls, by connect speed and the class FASTMOVE files them in: "
       "115200: 2 calls, class 6 (all other speeds); 57600: 2 calls, class 6 (all other "
       "speeds); 2400: 1 call, class 4; local: 1 call, class 6 (all other speeds)",
       false},
      {"Calls",
       "115200 and 57600 share class 6, the class of all other speeds: TopBoard heads it and "
       "measures its leaders by the speed of its first leader, so the others are measured "
       "against a speed they did not have; name the speeds in CLASSES",
       true},
      {"Calls",
       "115200 has more characters than the record's 5 and is kept as 11520: a class headed by "
       "such a record reads \"at 11520 baud\" and measures its leaders against a tenth of their "
       "speed; name 115200 in CLASSES",
       true},
      {"Calls", "1 download of local calls, whose cap is 0: none enters the leaderboard", false},
      {"Calls",
       "2 downloads are above the cap of connect speed x MNP factor / 10 (MNPEXTRA 30) and enter "
       "no class, the fastest 41230 cps at 57600; MNPEXTRA=615 would admit them all, as a line "
       "that moves data faster than its connect speed (an emulator or a telnet bridge "
       "unthrottled) needs",
       false},
      {"Calls",
       "a line for these calls: CLASSES=115200,57600,2400; then rebuild the leaderboard from the "
       "logs "
       "(move FASTMOVE.DAT away and run FASTMOVE NODE for each node), so that the calls "
       "recorded before move to their classes",
       false},
  };
  ASSERT_EQ(findings.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(findings[index].text, expected[index].text);
    EXPECT_EQ(findings[index].problem, expected[index].problem) << expected[index].text;
  }
}

TEST(CallSurvey, TodaysClassesLeaveOnlyTheCapToTellAbout) {
  const std::vector<Finding> findings = survey_of(todays_log(), "CLASSES=115200,57600");
  ASSERT_EQ(findings.size(), 4U);
  EXPECT_EQ(findings[0].text,
            "the newest 6 callers' calls, by connect speed and the class FASTMOVE files them in: "
            "115200: 2 calls, class 1; 57600: 2 calls, class 2; 2400: 1 call, class 6 (all other "
            "speeds); local: 1 call, class 6 (all other speeds)");
  EXPECT_EQ(findings[1].text,
            "115200 has more characters than the record's 5 and is kept as 11520; its class is "
            "headed and measured by the CLASSES speed 115200");
  EXPECT_FALSE(findings[1].problem);
  EXPECT_EQ(findings[3].text.substr(0, 13), "2 downloads a");
}

TEST(CallSurvey, OnlyTheEndOfALargeLogIsRead) {
  const std::string call = call_at("ANNA ONE", "57600", "Zmodem", "5512");
  std::string log;
  while (log.size() <= kSurveyedLogBytes * 2) {
    log += call;
  }
  const std::vector<Finding> findings = survey_of(log, "");
  ASSERT_FALSE(findings.empty());
  const std::string& text = findings[0].text;
  EXPECT_NE(text.find("(of each log its last 4 MiB)"), std::string::npos) << text;
  const std::uint64_t calls = std::stoull(text.substr(std::string("the newest ").size()));
  // The reading ends at the first fetch past the bound, and a fetch is at most a
  // block of the largest size.
  EXPECT_LE(calls * call.size(), kSurveyedLogBytes + kLargestLogBlockSize);
  EXPECT_GE(calls * call.size(), kSurveyedLogBytes / 2);
}

}  // namespace
}  // namespace fm
