#include "leader_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bbs/conversions.h"
#include "test_entries.h"

namespace fm {
namespace {

using testing::entry_text;

// The MNP factor that an MNPEXTRA value gives.
float mnp_factor(double extra) {
  // An extra of 30 gives 1.31, 0 gives 1.01 and -150 gives -0.49. Both steps are stored in 32
  // bits, which the exact comparisons below depend on.
  return to_stored(to_stored(extra / 100) + 1.01f);
}

TEST(LeaderTest, ReadsTheShownFieldsOfAnEntry) {
  const Leader leader =
      Leader::from_entry(Entry{entry_text("1650", "Y", "Zmodem", "Jane Q Caller", "14400")});
  EXPECT_EQ(leader.rate, 1650.0f);
  EXPECT_EQ(leader.caller, "Jane Q Caller");
  EXPECT_EQ(leader.protocol, "Zmodem");
  EXPECT_TRUE(leader.with_mnp);
  EXPECT_TRUE(leader.is_shown());
}

TEST(LeaderTest, OnlyAnUpperCaseYMeansMnp) {
  struct Case {
    const char* flag;
    bool with_mnp;
  };
  for (const Case& c : std::vector<Case>{{"Y", true}, {"y", false}, {"N", false}, {" ", false}}) {
    const Leader leader =
        Leader::from_entry(Entry{entry_text("900", c.flag, "Zmodem", "Caller", "9600")});
    EXPECT_EQ(leader.with_mnp, c.with_mnp) << "flag '" << c.flag << "'";
  }
}

TEST(LeaderTest, KeepsInnerBlanksAndCutsTrailingOnes) {
  const Leader leader =
      Leader::from_entry(Entry{entry_text("900", "N", " Ymodem G", "  Two  Blanks", "9600")});
  EXPECT_EQ(leader.protocol, " Ymodem G");
  EXPECT_EQ(leader.caller, "  Two  Blanks");
}

// A rate that is blank, made of zero bytes, 0 or negative fails the test for a rate above 0,
// whatever the other fields hold.
TEST(LeaderTest, EntriesWithoutARateAreNotShown) {
  const std::vector<std::string> texts = {testing::kBlankEntry, std::string(55, '\0'),
                                          entry_text("", "Y", "Zmodem", "Caller", "2400"),
                                          entry_text("0", "Y", "Zmodem", "Caller", "2400"),
                                          entry_text("-5", "Y", "Zmodem", "Caller", "2400")};
  for (const std::string& text : texts) {
    EXPECT_FALSE(Leader::from_entry(Entry{text}).is_shown()) << text;
  }
}

TEST(ClassScaleTest, TakesTheSpeedFromTheLastFiveCharacters) {
  const ClassScale scale = ClassScale::from_first_leader(
      Entry{entry_text("1650", "Y", "Zmodem", "Caller", "14400")}, mnp_factor(30));
  EXPECT_EQ(scale.heading_speed, 14400.0f);
  EXPECT_EQ(scale.nominal_rate, 1440.0f);
  // 1440 x 1.31 is 1886.4 on paper; the 32-bit factor makes it the value just beside it.
  EXPECT_EQ(scale.full_scale_rate, 1886.3999f);
  EXPECT_TRUE(scale.has_bar_scale());

  const ClassScale slow = ClassScale::from_first_leader(
      Entry{entry_text("30", "N", "Xmodem", "Caller", "305")}, mnp_factor(30));
  EXPECT_EQ(slow.heading_speed, 305.0f);
  // 305 / 10 is 30.5, cut down to 30.
  EXPECT_EQ(slow.nominal_rate, 30.0f);
}

// One row for both figure tests: rate, speed and factor go in, the remaining numbers are expected.
struct FigureCase {
  const char* name;
  float rate;
  const char* speed;
  float factor;
  float efficiency;
  int bar_length;
  int nominal_length;
  int nominal_part;
  int excess_part;
};

TEST(LeaderFiguresTest, MeasuresALeaderAgainstItsClass) {
  const float usual = mnp_factor(30);
  // Below nominal, 1000 x 100 / 1440 is 69.4 and 1000 x 70 / 1886.4 is 37.1, so 69 and 37. At
  // speed 1200 the nominal rate is 120 and full scale 157.2: 1322 gives 588 characters, 535 of
  // them beyond the mark at 53. Bars are not cut at the full-scale width of 70.
  const std::vector<FigureCase> cases = {
      {"above nominal", 1650, "14400", usual, 114, 61, 53, 53, 8},
      {"below nominal", 1000, "14400", usual, 69, 37, 53, 37, 0},
      {"too small for a bar", 26, "14400", usual, 1, 0, 53, 0, 0},
      {"exactly full scale", 1886.3999f, "14400", usual, 130, 70, 53, 53, 17},
      {"above full scale", 1322, "1200", usual, 1101, 588, 53, 53, 535},
      // 1692 x 70 / full scale lies just below 50: a 32-bit quotient would round up to 50.
      {"no 32-bit rounding on the way", 1692, "16800", mnp_factor(40), 100, 49, 49, 49, 0},
      {"factor without allowance", 1650, "14400", mnp_factor(0), 114, 79, 69, 69, 10},
  };
  for (const FigureCase& c : cases) {
    // The entry's own rate of 1 plays no part; only its speed is read for the scale.
    const ClassScale scale = ClassScale::from_first_leader(
        Entry{entry_text("1", "Y", "Zmodem", "Caller", c.speed)}, c.factor);
    const LeaderFigures figures = LeaderFigures::measure(c.rate, scale);
    EXPECT_EQ(figures.efficiency, c.efficiency) << c.name;
    EXPECT_EQ(figures.bar_length, c.bar_length) << c.name;
    EXPECT_EQ(figures.nominal_length, c.nominal_length) << c.name;
    EXPECT_EQ(figures.nominal_part_length(), c.nominal_part) << c.name;
    EXPECT_EQ(figures.excess_part_length(), c.excess_part) << c.name;
  }
}

// A nominal rate of 0 or an MNP factor of 0 or less gives no scale to measure by.
TEST(LeaderFiguresTest, ClassWithoutAUsableScaleGetsNoBar) {
  // With speed -9600 and a factor of -0.99 the full-scale rate comes out positive, 950.4, so the
  // nominal rate has to be tested as well. A factor of 0 or less spoils the bar but not the
  // efficiency, which needs the nominal rate alone: 114 remains.
  const std::vector<FigureCase> cases = {
      {"speed below 10", 1650, "9", mnp_factor(30), 0, 0, 0, 0, 0},
      {"speed 0 of a local call", 1650, "0", mnp_factor(30), 0, 0, 0, 0, 0},
      {"negative speed", 1650, "-9600", mnp_factor(-200), 0, 0, 0, 0, 0},
      {"factor 0", 1650, "14400", 0.0f, 114, 0, 0, 0, 0},
      {"negative factor", 1650, "14400", mnp_factor(-150), 114, 0, 0, 0, 0},
  };
  for (const FigureCase& c : cases) {
    const ClassScale scale = ClassScale::from_first_leader(
        Entry{entry_text("1", "Y", "Zmodem", "Caller", c.speed)}, c.factor);
    const LeaderFigures figures = LeaderFigures::measure(c.rate, scale);
    EXPECT_FALSE(scale.has_bar_scale()) << c.name;
    EXPECT_EQ(figures.efficiency, c.efficiency) << c.name;
    EXPECT_EQ(figures.bar_length, 0) << c.name;
    EXPECT_EQ(figures.nominal_length, 0) << c.name;
  }
}

TEST(LeaderFiguresTest, AnAbsurdRateKeepsTheBarBounded) {
  const ClassScale scale = ClassScale::from_first_leader(
      Entry{entry_text("1", "Y", "Zmodem", "Caller", "2400")}, mnp_factor(30));
  // 1e30 x 70 / 314.4 lies far beyond the range of int, yet the bar has to end at the limit.
  EXPECT_EQ(LeaderFigures::measure(1e30f, scale).bar_length, kMaxBarLength);
}

// A class of a configured speed: heading and nominal rate from that speed, and no
// bar of a rate the cap admits beyond full scale, so every rate line fits the screen.
TEST(LeaderFiguresTest, AConfiguredSpeedMeasuresItsClassAndEndsItsBarsAtFullScale) {
  const struct {
    float speed;
    float rate;  // the cap at MNPEXTRA 30: floor(speed x 1.31 / 10)
    float efficiency;
    int bar_length;
  } cases[] = {
      {115200, 15091, 130, 69}, {57600, 7545, 130, 69}, {12349, 1617, 131, 70},
      {309, 40, 133, 70},  // 71.2 characters: the cap counts the 9 that the nominal rate drops
      {19, 2, 200, 70},    // 106.8 characters against a nominal rate of 1
  };
  for (const auto& c : cases) {
    const ClassScale scale = ClassScale::of_configured_speed(c.speed, mnp_factor(30));
    EXPECT_EQ(scale.heading_speed, c.speed);
    EXPECT_EQ(scale.nominal_rate, std::floor(c.speed / 10));
    const LeaderFigures figures = LeaderFigures::measure(c.rate, scale);
    EXPECT_EQ(figures.efficiency, c.efficiency) << c.speed;
    EXPECT_EQ(figures.bar_length, c.bar_length) << c.speed;
  }
  EXPECT_EQ(LeaderFigures::measure(1e30f, ClassScale::of_configured_speed(2400, mnp_factor(30)))
                .bar_length,
            kFullScaleBar);
}

TEST(RateLabelTest, KeepsTheLastNineCharactersOfTheRateAndCps) {
  struct Case {
    float rate;
    const char* label;
  };
  for (const Case& c : std::vector<Case>{{1650, "1650 cps "},
                                         {230, " 230 cps "},
                                         {7, "   7 cps "},
                                         {16501, "6501 cps "},
                                         {0.5f, "  .5 cps "},
                                         {123.25f, "3.25 cps "}}) {
    EXPECT_EQ(rate_label(c.rate), c.label) << c.rate;
  }
  const std::pair<float, const char*> five_digits[] = {
      {16501, "16501 cps"}, {1650, "1650 cps "}, {123456, "3456 cps "}, {12345.5f, "45.5 cps "}};
  for (const auto& [rate, label] : five_digits) {
    EXPECT_EQ(rate_label(rate, RateLabelFit::kFiveDigits), label) << rate;
  }
}

}  // namespace
}  // namespace fm
