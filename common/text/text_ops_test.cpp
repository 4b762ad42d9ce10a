#include "text/text_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace fm {
namespace {

struct PartCase {
  std::string_view text;
  std::size_t count;
  std::string_view left;
  std::string_view right;
};

TEST(TextPartsTest, LeftAndRightPartsTakeAtMostTheWholeText) {
  const PartCase cases[] = {
      {"ABC", 0, "", ""},       {"ABC", 1, "A", "C"},     {"ABC", 2, "AB", "BC"},
      {"ABC", 3, "ABC", "ABC"}, {"ABC", 5, "ABC", "ABC"}, {"", 2, "", ""},
  };
  for (const PartCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.count));
    EXPECT_EQ(left_part(c.text, c.count), c.left);
    EXPECT_EQ(right_part(c.text, c.count), c.right);
  }
}

TEST(TextPartsTest, MiddlePartCountsPositionsFromOne) {
  EXPECT_EQ(middle_part("ABCDE", 1), "ABCDE");
  EXPECT_EQ(middle_part("ABCDE", 2), "BCDE");
  EXPECT_EQ(middle_part("ABCDE", 5), "E");
  EXPECT_EQ(middle_part("ABC", 4), "");
  EXPECT_EQ(middle_part("ABC", 100), "");
  EXPECT_EQ(middle_part("ABCDE", 2, 3), "BCD");
  EXPECT_EQ(middle_part("ABCDE", 4, 10), "DE");
  EXPECT_EQ(middle_part("ABCDE", 2, 0), "");
  EXPECT_EQ(middle_part("ABC", 4, 2), "");
}

TEST(TextPartsTest, MiddlePartKeepsEveryByte) {
  const std::string text("A\0\xFE\r\n", 5);
  EXPECT_EQ(middle_part(text, 2, 3), std::string("\0\xFE\r", 3));
}

struct SearchCase {
  std::string_view text;
  std::string_view pattern;
  std::size_t position;
};

TEST(SearchPositionTest, FindsTheFirstOccurrence) {
  const SearchCase cases[] = {
      {"ABC", "B", 2},
      {"ABC", "A", 1},
      {"ABC", "C", 3},
      {"ABCABC", "BC", 2},
      {"ABC", "D", 0},
      {"ABC", "ABCD", 0},
      {"ABC", "b", 0},
      {"ABC", "", 1},
      {"", "B", 0},
      {"", "", 0},
      {"L 14400/ARQ", "/", 8},
      {"aaab", "aab", 2},
      // Needles with blanks, and needle characters that occur out of place.
      {"BOB VAN DER at 2400 at 9600", " at ", 12},
      {"at at ", " at ", 3},
      {"at", " at ", 0},
      {"=CPS = CPS =", "CPS =", 2},
      {"S =CPS", "CPS =", 0},
      {"a  b   c", "   ", 5},
      {"x   ", "   ", 2},
      {std::string_view("\0(\0", 3), std::string_view("\0", 1), 1},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.pattern));
    EXPECT_EQ(search_position(c.text, c.pattern), c.position);
  }
}

struct TrimCase {
  std::string_view text;
  std::string_view left;
  std::string_view right;
};

TEST(TrimTest, RemovesOnlyBlanks) {
  const TrimCase cases[] = {
      {"  AB  ", "AB  ", "  AB"}, {"AB", "AB", "AB"},
      {"    ", "", ""},           {"", "", ""},
      {"\tAB", "\tAB", "\tAB"},   {"AB\t ", "AB\t ", "AB\t"},
      {" A B ", "A B ", " A B"},  {"\r\n AB", "\r\n AB", "\r\n AB"},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(trim_left(c.text), c.left);
    EXPECT_EQ(trim_right(c.text), c.right);
  }
}

TEST(CaseTest, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(upper_case("mnpExtra=1.5 z@[`{"), "MNPEXTRA=1.5 Z@[`{");
  EXPECT_EQ(lower_case("MNPeXTRA=1.5 Z@[`{"), "mnpextra=1.5 z@[`{");
}

TEST(CaseTest, LeavesEveryCodeAbove127Unchanged) {
  std::string high;
  for (int code = 128; code <= 255; ++code) {
    high += static_cast<char>(code);
  }
  EXPECT_EQ(upper_case(high), high);
  EXPECT_EQ(lower_case(high), high);
  EXPECT_EQ(upper_case("\x84x\x94"), "\x84X\x94");
}

TEST(RepeatTest, BlanksAndRepeatedCharacters) {
  EXPECT_EQ(blanks(0), "");
  EXPECT_EQ(blanks(3), "   ");
  EXPECT_EQ(repeat_character(0, 219), "");
  EXPECT_EQ(repeat_character(4, 219), "\xDB\xDB\xDB\xDB");
  EXPECT_EQ(repeat_character(2, 0), std::string(2, '\0'));
}

TEST(FitToWidthTest, FillsWithBlanksOrCuts) {
  EXPECT_EQ(fit_to_width("Zmodem", 12), "Zmodem      ");
  EXPECT_EQ(fit_to_width("ABCDEFGHIJKLMN", 12), "ABCDEFGHIJKL");
  EXPECT_EQ(fit_to_width("ABC", 3), "ABC");
  EXPECT_EQ(fit_to_width("", 2), "  ");
  EXPECT_EQ(fit_to_width("ABC", 0), "");
}

}  // namespace
}  // namespace fm
