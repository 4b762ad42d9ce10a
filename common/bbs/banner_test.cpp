#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bbs/banner.h"

namespace fm {
namespace {

// What reaches the console, in order: characters, with "<EOL>" for a move to the
// next row, "<BEL>", "<CLS>" and "<fg/bg>" wherever the colour of the text changes.
class EventLog : public ConsoleOutput {
 public:
  explicit EventLog(std::string& log) : log_(log) {}
  void character_written(unsigned char code, Colour colour) override {
    if (!(colour == last_colour_)) {
      log_ +=
          "<" + std::to_string(colour.foreground) + "/" + std::to_string(colour.background) + ">";
      last_colour_ = colour;
    }
    log_ += static_cast<char>(code);
  }
  void line_ended() override { log_ += "<EOL>"; }
  void cursor_moved_up() override { log_ += "<UP>"; }
  void bell() override { log_ += "<BEL>"; }
  void screen_cleared(Colour) override { log_ += "<CLS>"; }
  void row_scrolling_off(const ScreenRow&) override {}
  void flush() override {}
  void finish(const Screen&) override {}

 private:
  std::string& log_;
  Colour last_colour_;
};

struct LoggedConsole {
  std::string log;
  Console console{std::make_unique<EventLog>(log)};
};

TEST(StopMessages, AreTheSystemsOwnTexts) {
  struct Case {
    Stop stop;
    std::string message;
    bool bell;
  };
  const Case cases[] = {
      {node_not_set_stop(), "*** 'WCNODEID' is not set! ***", true},
      {recorder_config_missing_stop("C:\\BBS\\"),
       "*** FASTMOVE.CFG File Missing from C:\\BBS\\ ***", false},
      {bulletin_config_missing_stop("/bbs/"), "*** FASTMOVE.CFG file is missing from /bbs/ ***",
       false},
      {activity_log_missing_stop("003"), "*** Activity Log NOT found for Node 003! ***", false},
      {leaderboard_missing_stop(""), "*** The FASTMOVE.DAT File is Missing from  ***", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.stop.message, c.message);
    EXPECT_EQ(c.stop.bell, c.bell) << c.message;
  }
}

TEST(ShowStop, FramesTheMessageWithLineFeedsInTheColourInForce) {
  LoggedConsole out;
  out.console.set_colour(palette::kLightRed, palette::kBlack);
  show_stop(out.console, node_not_set_stop());
  EXPECT_EQ(out.log, "<EOL><12/0>*** 'WCNODEID' is not set! ***<BEL><EOL><EOL>");

  LoggedConsole plain;
  show_stop(plain.console, activity_log_missing_stop("007"));
  EXPECT_EQ(plain.log, "<EOL>*** Activity Log NOT found for Node 007! ***<EOL><EOL>");
}

TEST(ShowStop, LeavesAnEmptyRowOnEitherSide) {
  Console console;
  console.write("Caller: SOMEONE");
  show_stop(console, recorder_config_missing_stop(""));
  const Screen& screen = console.screen();
  EXPECT_EQ(screen.row_text(1), "Caller: SOMEONE");
  EXPECT_EQ(screen.row_text(2), "*** FASTMOVE.CFG File Missing from  ***");
  EXPECT_EQ(screen.row_text(3), "");
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 1);
}

TEST(ClosingBanner, FollowsTheNodeStopInWhite) {
  LoggedConsole out;
  show_stop(out.console, node_not_set_stop());
  show_recorder_closing_banner(out.console);
  EXPECT_EQ(out.log,
            "<EOL>*** 'WCNODEID' is not set! ***<BEL><EOL><EOL>"
            "<EOL><15/0> \xFE FASTMOVE Version 1.7 - 11th May 1993<EOL><EOL>");
  const Screen& screen = out.console.screen();
  EXPECT_EQ(screen.row_text(5), " \xFE FASTMOVE Version 1.7 - 11th May 1993");
  EXPECT_EQ(screen.cell(5, 2).colour, (Colour{15, 0}));
  EXPECT_EQ(screen.row_text(6), "");
  EXPECT_EQ(screen.row(), 7);
}

TEST(OpeningBanner, StandsAtTheTopOfAClearedScreen) {
  LoggedConsole out;
  out.console.set_colour(palette::kYellow, palette::kBlack);
  out.console.write("left over");
  out.log.clear();
  show_bulletin_opening_banner(out.console);
  EXPECT_EQ(out.log, "<CLS><7/0>\xFE TopBoard Version 1.4 - 25th March 1993<EOL><EOL>");
  const Screen& screen = out.console.screen();
  EXPECT_EQ(screen.row_text(1), "\xFE TopBoard Version 1.4 - 25th March 1993");
  EXPECT_EQ(screen.cell(1, 1).colour, (Colour{7, 0}));
  EXPECT_EQ(screen.row_text(2), "");
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.column(), 1);
}

}  // namespace
}  // namespace fm
