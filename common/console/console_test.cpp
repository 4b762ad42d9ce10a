#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

namespace fm {
namespace {

const Screen& screen_of(const Console& console) {
  return console.screen();
}

TEST(ConsoleLineFitting, PieceThatDoesNotFitStartsOnNextRow) {
  Console console;
  console.write(std::string(78, 'a'));
  EXPECT_EQ(console.column(), 79);
  console.write("bcd");
  EXPECT_EQ(screen_of(console).row_text(1), std::string(78, 'a'));
  EXPECT_EQ(screen_of(console).row_text(2), "bcd");
  EXPECT_EQ(console.column(), 4);
}

TEST(ConsoleLineFitting, FitsExactlyOrStartsInColumnOne) {
  struct Case {
    const char* name;
    int before;  // characters already on the row
    int length;
    int row_of_piece;
  };
  const Case cases[] = {
      {"exactly the columns left", 78, 2, 1},
      {"one more than the columns left", 78, 3, 2},
      {"longer than a row from column 1 wraps", 0, 100, 1},
      {"longer than a row from column 2 moves first", 1, 100, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console;
    console.write(std::string(static_cast<std::size_t>(c.before), 'a'));
    console.write(std::string(static_cast<std::size_t>(c.length), 'b'));
    const int first_b = c.row_of_piece == 1 ? c.before + 1 : 1;
    EXPECT_EQ(screen_of(console).cell(c.row_of_piece, first_b).code, 'b');
  }
}

TEST(ConsoleLineFitting, WriteLineFitsThenEndsTheLine) {
  Console console;
  console.write(std::string(70, 'a'));
  console.write_line("0123456789AB");
  EXPECT_EQ(screen_of(console).row_text(2), "0123456789AB");
  EXPECT_EQ(screen_of(console).row(), 3);
  EXPECT_EQ(console.column(), 1);
}

TEST(ConsoleLineFitting, UnfittedTextJustGoesOnInNextRow) {
  Console console;
  console.write(std::string(78, 'a'));
  console.write_unfitted("bcd");
  EXPECT_EQ(screen_of(console).row_text(1), std::string(78, 'a') + "bc");
  EXPECT_EQ(screen_of(console).row_text(2), "d");
}

TEST(ConsoleAdvance, WritesBlanksUpToTheColumn) {
  struct Case {
    const char* name;
    int before;  // characters already on the row
    int target;
    int row;
    int column;
  };
  const Case cases[] = {
      {"ahead of the cursor", 3, 10, 1, 10},
      {"already there", 9, 10, 1, 10},
      {"beyond it: next row, n - 1 blanks", 12, 10, 2, 10},
      {"beyond column 1", 5, 1, 2, 1},
      {"up to column 80", 0, 80, 1, 80},
      {"past 80 counts on from column 1", 0, 85, 1, 5},
      {"below 1 is column 1", 4, 0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console;
    console.write(std::string(static_cast<std::size_t>(c.before), 'x'));
    console.advance_to(c.target);
    EXPECT_EQ(screen_of(console).row(), c.row);
    EXPECT_EQ(console.column(), c.column);
  }
}

TEST(ConsoleAdvance, BlanksTakeTheColourInForce) {
  Console console;
  console.set_colour(14, 1);
  console.write("ab");
  console.advance_to(5);
  EXPECT_EQ(screen_of(console).cell(1, 4), (Cell{' ', {14, 1}}));
  EXPECT_EQ(screen_of(console).row_text(1), "ab");
}

TEST(ConsoleControl, LineFeedThenEndOfLineLeavesOneEmptyLine) {
  Console console;
  console.write("first");
  console.write("\n");
  console.end_line();
  console.write("third");
  EXPECT_EQ(screen_of(console).row_text(2), "");
  EXPECT_EQ(screen_of(console).row_text(3), "third");
}

TEST(ConsoleControl, BellInTextDoesNotMoveTheCursor) {
  Console console;
  console.write("ab\acd");
  EXPECT_EQ(screen_of(console).row_text(1), "abcd");
  EXPECT_EQ(console.column(), 5);
}

TEST(ConsoleControl, CursorUpReprintsOverTheRowAbove) {
  Console console;
  console.write_line("old line");
  console.write("\x1e");
  console.write_line("new");
  EXPECT_EQ(screen_of(console).row_text(1), "new line");
  EXPECT_EQ(screen_of(console).row(), 2);
}

TEST(ConsoleColour, SetForegroundKeepsBackground) {
  Console console;
  console.set_colour(12, 4);
  console.set_foreground(15);
  EXPECT_EQ(screen_of(console).colour(), (Colour{15, 4}));
}

TEST(ConsoleColour, ClearScreenBlanksInBackgroundAndHomes) {
  Console console;
  console.write_line("gone");
  console.set_colour(7, 1);
  console.clear_screen();
  EXPECT_EQ(screen_of(console).row_text(1), "");
  EXPECT_EQ(screen_of(console).cell(3, 3).colour.background, 1);
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(screen_of(console).row(), 1);
}

}  // namespace
}  // namespace fm
