#include "bbs/conversions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace fm {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct LeadingCase {
  std::string_view text;
  double value;
};

void expect_leading_values(const LeadingCase* first, const LeadingCase* last) {
  for (const LeadingCase* c = first; c != last; ++c) {
    SCOPED_TRACE("text '" + std::string(c->text) + "'");
    EXPECT_EQ(leading_value(c->text), c->value);
  }
}

TEST(LeadingValueTest, ReadsTheNumberAtTheStartOfATypicalField) {
  const LeadingCase cases[] = {
      {"14400/ARQ", 14400}, {" 1650)", 1650},    {"1,234", 1},   {"30%", 30},    {"  -3.5x", -3.5},
      {"12E2", 1200},       {"2400 Data", 2400}, {"1.2.3", 1.2}, {"  42", 42},   {"+7", 7},
      {"- 5", -5},          {"ABC", 0},          {"", 0},        {"-", 0},       {".", 0},
      {"+-5", 0},           {".5", 0.5},         {"-.5", -0.5},  {"5.", 5},      {"1..5", 1},
      {"007", 7},           {"0.25", 0.25},      {"-0", 0},      {"1.31", 1.31},
  };
  expect_leading_values(std::begin(cases), std::end(cases));
}

TEST(LeadingValueTest, SkipsBlanksTabsAndLineBreaksInsideTheNumber) {
  const LeadingCase cases[] = {
      {"1 2 3", 123},
      {"2 400", 2400},
      {"4 2", 42},
      {"\t\n 5", 5},
      {"\r5", 5},
      {"1\t2\n3\r4", 1234},
      {" - 1 . 5 E - 1", -0.15},
      {"1 e 3", 1000},
      {"3 . 25", 3.25},
      {"\r\n-\r2", -2},
      {"12 34 Data", 1234},
      {"7 x 8", 7},
  };
  expect_leading_values(std::begin(cases), std::end(cases));
}

TEST(LeadingValueTest, ReadsExponentsWithEOrDInEitherCase) {
  const LeadingCase cases[] = {
      {"1E3", 1000}, {"1e3", 1000}, {"1D3", 1000},    {"2d2", 200},      {"7e", 7},
      {"7E+", 7},    {"7E-", 7},    {"7E-2", 0.07},   {"5E+1", 50},      {".5E1", 5},
      {"1E", 1},     {"9Dx", 9},    {"1E0003", 1000}, {"2.5e-1x", 0.25},
  };
  expect_leading_values(std::begin(cases), std::end(cases));
}

TEST(LeadingValueTest, ReadsAmpersandFormsAsSixteenBitWords) {
  const LeadingCase cases[] = {
      {"&H1F", 31},       {"&h1f", 31},     {"&HfF", 255}, {"&HFFFF", -1},  {"&H7FFF", 32767},
      {"&H8000", -32768}, {"&O17", 15},     {"&o17", 15},  {"&17", 15},     {"&8", 0},
      {"&", 0},           {"&HG", 0},       {"&H 1F", 0},  {"\t &H10", 16}, {"&H10000", 0},
      {"&H1FFFF", -1},    {"&O177777", -1}, {"&O19", 1},   {"&H-1", 0},     {"\r&H1F", 0},
  };
  expect_leading_values(std::begin(cases), std::end(cases));
}

TEST(LeadingValueTest, AcceptsATypeMarkAfterTheNumber) {
  const LeadingCase cases[] = {
      {"30%", 30},   {"12&", 12},         {"7!", 7},     {"8#", 8},
      {"9 %", 9},    {"3.5%", 3.5},       {"1E2%", 100}, {"99999%", 99999},
      {"2.5&", 2.5}, {"-40000%", -40000}, {"4#5", 4},
  };
  expect_leading_values(std::begin(cases), std::end(cases));
}

TEST(LeadingValueTest, UsesEighteenSignificantDigits) {
  // Exactly halfway between two doubles, and just above halfway.
  EXPECT_EQ(leading_value("9007199254740993"), 9007199254740992.0);
  EXPECT_EQ(leading_value("9007199254740993.1"), 9007199254740994.0);
  // The 19th digit is ignored after the point ...
  EXPECT_EQ(leading_value("9007199254740993.001"), 9007199254740992.0);
  // ... and before it only raises the power: read as 100000000000000032 x 10.
  EXPECT_EQ(leading_value("1000000000000000321"), 1000000000000000256.0);
  // Leading zeros are not significant.
  EXPECT_EQ(leading_value(std::string(40000, '0') + "5"), 5);
  EXPECT_EQ(leading_value("0.000000000000000000001234"), 1.234e-21);
  EXPECT_EQ(leading_value("1" + std::string(300, '0')), 1e300);
}

TEST(LeadingValueTest, RoundsCorrectlyToDouble) {
  EXPECT_EQ(leading_value("0.1"), 0.1);
  EXPECT_EQ(leading_value("123456789012345678"), 123456789012345678.0);
  EXPECT_EQ(leading_value("2.2250738585072014E-308"), DBL_MIN);
  EXPECT_EQ(leading_value("1.7976931348623157E308"), DBL_MAX);
}

// Whole numbers with what may follow them, digit runs around the sixteen digits a
// double holds exactly, and powers of ten around the largest exact one.
TEST(LeadingValueTest, ReadsLongWholeNumbersAndLargePowersExactly) {
  const LeadingCase cases[] = {
      {"2126 YZmodem      Mary Van der berg", 2126},
      {"123456789012345", 123456789012345.0},
      {"123456789012345 6", 1234567890123456.0},
      {"9007199254740993 Y", 9007199254740992.0},
      {"1E22", 1e22},
      {"1E23", 1e23},
      {"123456789012345E7", 1.23456789012345e21},
      {"1.5E-22", 1.5e-22},
      {"25 D1", 250},
      {std::string_view("3\0"
                        "4",
                        3),
       3},
      {std::string_view(" \0"
                        "4",
                        3),
       0},
      {"  1650)", 1650},
      {"1650 \r\n", 1650},
      {"1650\r.5", 1650.5},
      {"1650 &", 1650},
      {"1234567890123456", 1234567890123456.0},
      {"\t\n&H10", 16},
      {"\r 12", 12},
  };
  expect_leading_values(std::begin(cases), std::end(cases));
}

TEST(LeadingValueTest, KeepsExtremeValuesFinite) {
  const LeadingCase cases[] = {
      {"1E400", DBL_MAX},   {"-1E400", -DBL_MAX}, {"1E99999", DBL_MAX},
      {"1.8E308", DBL_MAX}, {"1E-400", 0},        {"-1E-400", 0},
      {"1E-310", 0},        {"1E-99999", 0},      {"0E99999", 0},
  };
  expect_leading_values(std::begin(cases), std::end(cases));
  EXPECT_FALSE(std::signbit(leading_value("-1E-400")));
  EXPECT_FALSE(std::signbit(leading_value("-0")));
}

TEST(LeadingValueTest, CapsTheExponentAt32767) {
  // 1E-32701 raised by an exponent that counts as 32767 is 1E66.
  const std::string text = "." + std::string(32700, '0') + "1E99999";
  EXPECT_EQ(leading_value(text), 1e66);
  EXPECT_EQ(leading_value("1" + std::string(20, '0') + "E-32787"), 0);
}

TEST(ToStoredTest, RoundsToTheNearestFloatTiesToEven) {
  const float sum = to_stored(static_cast<double>(0.3f) + static_cast<double>(1.01f));
  EXPECT_EQ(sum, 1.31f);
  EXPECT_EQ(static_cast<double>(sum), 1.309999942779541);
  EXPECT_EQ(to_stored(1.0 + 0x1p-24), 1.0f);
  EXPECT_EQ(to_stored(1.0 + 3 * 0x1p-24), 1.0f + 0x1p-22f);
  EXPECT_EQ(to_stored(1.0 + 0x1p-24 + 0x1p-40), 1.0f + 0x1p-23f);
  EXPECT_EQ(to_stored(leading_value("1.31")), 1.31f);
  EXPECT_EQ(to_stored(-2400.0), -2400.0f);
  EXPECT_TRUE(std::isinf(to_stored(1e300)));
}

struct NumberTextCase {
  float value;
  std::string_view text;
};

TEST(NumberTextTest, WritesSevenSignificantDigits) {
  const NumberTextCase cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {7.0f, " 7"},
      {100.0f, " 100"},
      {2400.0f, " 2400"},
      {16800.0f, " 16800"},
      {-3.0f, "-3"},
      {-2400.0f, "-2400"},
      {1.31f, " 1.31"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {0.0001f, " .0001"},
      {1e-7f, " .0000001"},
      {0.1234567f, " .1234567"},
      {12345.67f, " 12345.67"},
      {123456.7f, " 123456.7"},
      {9999999.0f, " 9999999"},
      {1000000.0f, " 1000000"},
  };
  for (const NumberTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_text(c.value), c.text);
  }
}

TEST(NumberTextTest, SwitchesToTheExponentFormBeyondSevenPlaces) {
  const NumberTextCase cases[] = {
      {1e7f, " 1E+07"},           {12345678.0f, " 1.234568E+07"}, {16777216.0f, " 1.677722E+07"},
      {1e20f, " 1E+20"},          {0.01234567f, " 1.234567E-02"}, {1e-8f, " 1E-08"},
      {1.5e-7f, " 1.5E-07"},      {1e-40f, " 9.999946E-41"},      {0x1p-149f, " 1.401298E-45"},
      {FLT_MAX, " 3.402823E+38"}, {-FLT_MAX, "-3.402823E+38"},
  };
  for (const NumberTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_text(c.value), c.text);
  }
}

TEST(NumberTextTest, RoundsHalfUpOnTheExactValue) {
  const NumberTextCase cases[] = {
      // Exact ties: printf would round these to even.
      {12345665.0f, " 1.234567E+07"},
      {0x1p-11f, " 4.882813E-04"},
      // Seven digits exactly: nothing to round.
      {0x1p-10f, " 9.765625E-04"},
      // The float nearest .01 lies just below it; the carry runs through every digit.
      {0.01f, " .01"},
      {99999997952.0f, " 1E+11"},
  };
  for (const NumberTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(number_text(c.value), c.text);
  }
}

TEST(NumberTextTest, WritesEveryWholeNumberOfUpToSevenDigitsPlainly) {
  const auto check = [](std::int32_t whole) {
    const auto value = static_cast<float>(whole);
    const std::string digits = std::to_string(whole);
    ASSERT_EQ(number_text(value), std::string(" ").append(digits));
    ASSERT_EQ(number_text(-value), std::string("-").append(digits));
  };
  for (std::int32_t whole = 1; whole <= 9999999; whole += 997) {
    check(whole);
  }
  for (std::int32_t power = 1; power <= 1000000; power *= 10) {
    check(power);
    check(power + 1);
    check(power * 10 - 1);
  }
}

TEST(NumberTextTest, WritesNonFiniteValuesAsNumbers) {
  const auto inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(number_text(inf), " 3.402823E+38");
  EXPECT_EQ(number_text(-inf), "-3.402823E+38");
  EXPECT_EQ(number_text(std::numeric_limits<float>::quiet_NaN()), " 0");
}

TEST(PrintedNumberTest, AddsOneBlank) {
  EXPECT_EQ(printed_number(2400.0f), " 2400 ");
  EXPECT_EQ(printed_number(16800.0f), " 16800 ");
  EXPECT_EQ(printed_number(-3.0f), "-3 ");
  EXPECT_EQ(printed_number(1e7f), " 1E+07 ");
}

struct PictureCase {
  std::string_view picture;
  double value;
  std::string_view text;
};

TEST(PictureFormatTest, FillsTheFieldFromTheLeft) {
  const PictureCase cases[] = {
      {"##)", 1, " 1)"},
      {"##)", 12, "12)"},
      {"##)", 0, " 0)"},
      {"##)", 9.5, "10)"},
      {"##)", 0.5, " 1)"},
      {"##)", 2.5, " 3)"},
      {"##)", 0.49, " 0)"},
      {"##)", -1, "-1)"},
      {"##)", -2.5, "-3)"},
      {"##)", -0.3, "-0)"},
      {" (###% Efficient)", 87, " ( 87% Efficient)"},
      {" (###% Efficient)", 0, " (  0% Efficient)"},
      {" (###% Efficient)", 131, " (131% Efficient)"},
      {" (###% Efficient)", 86.5, " ( 87% Efficient)"},
      {"#", 7, "7"},
      {"##-##", 5, " 5-##"},
      {"No field", 5, "No field"},
      {"##)", kNaN, " 0)"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.value));
    EXPECT_EQ(picture_format(c.picture, c.value), c.text);
  }
}

TEST(PictureFormatTest, MarksAValueTooWideWithAPercentSign) {
  const PictureCase cases[] = {
      {"##)", 100, "%100)"},
      {"##)", 99.5, "%100)"},
      {"##)", -9.5, "%-10)"},
      {"##)", 999999, "%999999)"},
      {"##)", -99999, "%-99999)"},
      {" (###% Efficient)", 1101, " (%1101% Efficient)"},
      {" (###% Efficient)", 9999999, " (%9999999% Efficient)"},
      {"#", 10, "%10"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.value));
    EXPECT_EQ(picture_format(c.picture, c.value), c.text);
  }
}

TEST(PictureFormatTest, UsesTheExponentFormForAMuchTooWideValue) {
  const PictureCase cases[] = {
      {"##)", 999999.5, "%1E+06)"},
      {"##)", -1000000, "%-1E+06)"},
      {"##)", 1234567, "%1.234567E+06)"},
      {"##)", 12345675, "%1.234568E+07)"},
      {" (###% Efficient)", 10000000, " (%1E+07% Efficient)"},
      {"##", 1e20, "%1E+20"},
      {"##", kInf, "%1.797693E+308"},
      {"##", -kInf, "%-1.797693E+308"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.value));
    EXPECT_EQ(picture_format(c.picture, c.value), c.text);
  }
}

struct WholeCase {
  double value;
  std::int32_t whole;
};

TEST(FloorWholeTest, CutsDownAndSaturates) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const WholeCase cases[] = {
      {7.9, 7},
      {7.0, 7},
      {-2.5, -3},
      {-0.1, -1},
      {-0.0, 0},
      {0.999999, 0},
      {2147483647.5, kMax},
      {3e9, kMax},
      {-2147483648.0, kMin},
      {-3e9, kMin},
      {kInf, kMax},
      {-kInf, kMin},
      {kNaN, 0},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(floor_whole(c.value), c.whole);
  }
}

TEST(CountRoundTest, RoundsHalvesToEvenAndSaturatesToSixteenBits) {
  const WholeCase cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-0.5, 0},
      {-1.5, -2},
      {2.4, 2},
      {2.6, 3},
      {-2.6, -3},
      {0.49999999999999994, 0},
      {4503599627370497.0, 32767},
      {32767.4, 32767},
      {32767.5, 32767},
      {1e9, 32767},
      {-32768.5, -32768},
      {-1e9, -32768},
      {kInf, 32767},
      {-kInf, -32768},
      {kNaN, 0},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(count_round(c.value), c.whole);
  }
}

}  // namespace
}  // namespace fm
