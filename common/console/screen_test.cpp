#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fm {
namespace {

// Writes down every change the screen reports, in order.
class RecordingListener : public ScreenListener {
 public:
  std::vector<std::string> events;

  void character_written(unsigned char code, Colour colour) override {
    events.push_back(std::string("char ") + static_cast<char>(code) + " " +
                     std::to_string(colour.foreground));
  }
  void line_ended() override { events.push_back("line"); }
  void cursor_moved_up() override { events.push_back("up"); }
  void bell() override { events.push_back("bell"); }
  void screen_cleared(Colour colour) override {
    events.push_back("clear " + std::to_string(colour.background));
  }
  void row_scrolling_off(const ScreenRow& row) override {
    const std::string text(row.codes());
    events.push_back("off " + text.substr(0, text.find(' ')));
  }
};

void put_text(Screen& screen, std::string_view text) {
  for (char c : text) {
    screen.put(static_cast<unsigned char>(c));
  }
}

TEST(Screen, StartsAtHomeInLightGreyOnBlack) {
  Screen screen;
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.colour(), (Colour{7, 0}));
  EXPECT_EQ(screen.row_text(1), "");
}

TEST(Screen, StoresCodeAndColourAndMovesOn) {
  Screen screen;
  screen.set_colour({14, 0});
  put_text(screen, "A\xFE");
  EXPECT_EQ(screen.cell(1, 1), (Cell{'A', {14, 0}}));
  EXPECT_EQ(screen.cell(1, 2), (Cell{0xFE, {14, 0}}));
  EXPECT_EQ(screen.column(), 3);
  EXPECT_EQ(screen.row_text(1), "A\xFE");
}

TEST(Screen, CharacterIntoColumn80WrapsToNextRow) {
  RecordingListener listener;
  Screen screen(&listener);
  put_text(screen, std::string(79, '-'));
  EXPECT_EQ(screen.column(), 80);
  EXPECT_EQ(screen.row(), 1);
  put_text(screen, "!x");
  EXPECT_EQ(screen.cell(1, 80).code, '!');
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 2);
  EXPECT_EQ(screen.row_text(2), "x");
  ASSERT_EQ(listener.events.size(), 82u);
  EXPECT_EQ(listener.events[79], "char ! 7");
  EXPECT_EQ(listener.events[80], "line");
}

TEST(Screen, EndLineOnBottomRowScrollsTopRowOff) {
  RecordingListener listener;
  Screen screen(&listener);
  for (int row = 1; row <= kScreenRows; ++row) {
    put_text(screen, "r" + std::to_string(row));
    if (row < kScreenRows) {
      screen.end_line();
    }
  }
  listener.events.clear();
  screen.end_line();
  EXPECT_EQ(listener.events, (std::vector<std::string>{"off r1", "line"}));
  EXPECT_EQ(screen.row(), kScreenRows);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row_text(1), "r2");
  EXPECT_EQ(screen.row_text(kScreenRows - 1), "r25");
  EXPECT_EQ(screen.row_text(kScreenRows), "");
}

TEST(Screen, WrapOnBottomRowScrollsToo) {
  RecordingListener listener;
  Screen screen(&listener);
  put_text(screen, "top");
  for (int row = 1; row < kScreenRows; ++row) {
    screen.end_line();
  }
  put_text(screen, std::string(kScreenColumns, 'z'));
  EXPECT_EQ(screen.row(), kScreenRows);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row_text(kScreenRows - 1), std::string(kScreenColumns, 'z'));
  EXPECT_EQ(listener.events[listener.events.size() - 2], "off top");
}

TEST(Screen, ControlCodesActInsteadOfShowing) {
  struct Case {
    const char* name;
    std::string before;
    unsigned char code;
    int row;
    int column;
    std::string event;
  };
  const Case cases[] = {
      {"bell keeps the cursor", "ab", 7, 1, 3, "bell"},
      {"line feed ends the line", "ab", 10, 2, 1, "line"},
      {"cursor up keeps the column", "ab\nxyz", 30, 1, 4, "up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingListener listener;
    Screen screen(&listener);
    put_text(screen, c.before);
    listener.events.clear();
    screen.put(c.code);
    EXPECT_EQ(screen.row(), c.row);
    EXPECT_EQ(screen.column(), c.column);
    EXPECT_EQ(listener.events, std::vector<std::string>{c.event});
    EXPECT_EQ(screen.row_text(1), c.before.substr(0, 2));
  }
}

TEST(Screen, CursorUpOnTopRowDoesNothing) {
  RecordingListener listener;
  Screen screen(&listener);
  put_text(screen, "abc");
  screen.put(30);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 4);
  EXPECT_EQ(listener.events.size(), 3u);
  EXPECT_EQ(screen.row_text(1), "abc");
}

TEST(Screen, ClearBlanksInCurrentColourAndHomesCursor) {
  RecordingListener listener;
  Screen screen(&listener);
  put_text(screen, "one\ntwo");
  screen.set_colour({15, 4});
  screen.clear();
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row_text(1), "");
  EXPECT_EQ(screen.row_text(2), "");
  EXPECT_EQ(screen.cell(kScreenRows, kScreenColumns), (Cell{' ', {15, 4}}));
  EXPECT_EQ(listener.events.back(), "clear 4");
}

TEST(Screen, RowTextDropsTrailingBlanksAndCodeZeroOnly) {
  Screen screen;
  put_text(screen, std::string(" a\0b ", 5));
  screen.put(0);
  put_text(screen, "  ");
  EXPECT_EQ(screen.row_text(1), std::string(" a\0b", 4));
}

// Screen::put_text takes whole runs of shown characters at once; what it leaves on
// the screen and tells the listener must be exactly what put does one at a time.
TEST(Screen, PutTextActsAsPutCharacterByCharacter) {
  const std::string row_full(kScreenColumns, 'x');
  const std::vector<std::string> texts = {
      "plain text",
      std::string(kScreenColumns - 3, '-') + "wraps here",
      row_full + row_full + "y",
      "bell\a, line\nfeed, up\x1e\x1e and \xFE\x01",
      "\n\n\x1e\a",
      std::string(std::size_t{3} * kScreenRows, '\n') + "scrolled " + row_full,
  };
  for (const std::string& text : texts) {
    RecordingListener one_by_one_events;
    RecordingListener runs_events;
    Screen one_by_one(&one_by_one_events);
    Screen runs(&runs_events);
    for (Screen* screen : {&one_by_one, &runs}) {
      screen->set_colour({14, 1});
      screen->put('>');
    }
    put_text(one_by_one, text);
    runs.put_text(text);
    EXPECT_EQ(runs_events.events, one_by_one_events.events) << text;
    EXPECT_EQ(runs.row(), one_by_one.row()) << text;
    EXPECT_EQ(runs.column(), one_by_one.column()) << text;
    for (int row = 1; row <= kScreenRows; ++row) {
      EXPECT_EQ(runs.row_cells(row), one_by_one.row_cells(row)) << text << " row " << row;
    }
  }
}

}  // namespace
}  // namespace fm
