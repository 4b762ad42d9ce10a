#include "call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bbs/conversions.h"

namespace fm {
namespace {

TEST(CallerName, CasingTakesTheLogsCapitalsApart) {
  const struct {
    const char* header;
    const char* name;
  } cases[] = {
      {"18:02 JOHN SMITH [Node 3] at 14400", "John Smith"},
      {"18:02 JOHN VAN DER BERG [Node 3] at 14400", "John Van der berg"},
      {"18:02 SYSOP [Node 3] at Local", "Sysop"},
      {"18:02 john smith [Node 3] at 2400", "john Smith"},
      {"18:02 mary [Node 3] at 2400", "Mary"},
      {"18:02 O'NEIL  [1] at 2400", "O'neil "},
      {"18:02  BOB SMITH [1] at 2400", " Bob smith"},  // a blank first: the capital after it
      {"18:02  [Node 3] at 2400", ""},                 // " [" right at column 7
      {"18:02 A [x [y] at 2400", "A"},                 // the first " [" ends the name
      {"18:02 \x8e\x99RN [1] at 2400", "\x8e\x99rn"},  // codes above 127 stay as they are
  };
  for (const auto& c : cases) {
    EXPECT_EQ(caller_name(c.header), std::optional<std::string>(c.name)) << c.header;
  }
}

TEST(CallerName, NoneWithoutABracketAfterColumnSix) {
  EXPECT_EQ(caller_name("18:02 JOHN SMITH at 14400"), std::nullopt);
  EXPECT_EQ(caller_name("18:02[Node 3] JOHN at 2400"), std::nullopt);
  EXPECT_EQ(caller_name("18 [3] JOHN at 2400"), std::nullopt);
}

TEST(ConnectSpeed, ReadAfterTheFirstAtOrFromColumnThree) {
  const struct {
    const char* header;
    float speed;
    const char* text;
  } cases[] = {
      {"18:02 JOHN SMITH [Node 3] at 14400", 14400, "14400"},
      {"18:02 JOHN SMITH [Node 3] at 19200/ARQ", 16800, "16800"},
      {"18:02 JOHN SMITH [Node 3] at 2400 at 9600", 2400, "2400"},
      {"18:02 SYSOP [Node 3] at Local", 0, "0"},
      {"18:02 KATE [Node 3]", 0, "0"},  // no " at ": the text from column 3, ':02 KATE ...'
      {"  9600 KATE [1]", 9600, "9600"},
      {"18:02 BIG [1] at 1234567890", 1234567936, "1.234568E+09"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(connect_speed(c.header), c.speed) << c.header;
    EXPECT_EQ(speed_text(connect_speed(c.header)), c.text) << c.header;
  }
}

// The texts are kept and handed out again: a number met again, also after its
// text was given up for others, still gets its own.
TEST(NumberTexts, EveryNumberGetsItsOwnTextHoweverOftenAndLateItComes) {
  std::vector<float> values = {0,     -0.0F, 300,
                               19200, 14400, 1234567936,
                               0.5F,  -2400, std::numeric_limits<float>::quiet_NaN()};
  for (int n = 1; n <= 30; ++n) {
    values.push_back(static_cast<float>(n * 1200));
  }
  NumberTexts texts;
  for (int round = 0; round < 2; ++round) {
    for (const float value : values) {
      EXPECT_EQ(texts.text_of(value), number_text(value)) << value;
    }
    std::reverse(values.begin(), values.end());
  }
}

TEST(ParseCall, ReusedCallTakesEachBlocksOwnSpeed) {
  Call call;
  NumberTexts texts;
  for (const char* speed : {"2400", "14400", "2400", "Local"}) {
    CallBlock block;
    block.header_line = std::string("18:02 KATE [Node 1] at ") + speed;
    ASSERT_TRUE(parse_call(block, call, texts));
    EXPECT_EQ(call.speed_text, std::string(speed) == "Local" ? "0" : speed);
  }
}

TEST(MnpFlag, CharacterFourAfterTheFirstMnp) {
  const struct {
    const char* line;
    MnpFlag flag;
  } cases[] = {
      {"18:02 Connect 14400/ARQ MNP:Y", MnpFlag('Y')},
      {"18:02 Connect 14400/ARQ MNP: Y", MnpFlag(' ')},  // four on from the "M" is the blank
      {"18:02 MNP:N MNP:Y", MnpFlag('N')},
      {"18:02 Connect MNP:", MnpFlag()},  // the line ends before the flag
      {"18:02 Connect", MnpFlag('0')},    // no "MNP": column 4
      {"18:", MnpFlag()},
      {"", MnpFlag()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MnpFlag::from_second_line(c.line), c.flag) << c.line;
  }
  EXPECT_EQ(MnpFlag().entry_column(), ' ');
  EXPECT_TRUE(MnpFlag('Y').is_yes());
  EXPECT_FALSE(MnpFlag('y').is_yes());
}

TEST(ParseCall, CallersBlockGivesEverythingTheMergeNeeds) {
  CallBlock block;
  block.line_count = 4;
  block.header_line = "18:02 GREG WILLIAMS [Node 1] at 14400";
  block.second_line = "18:02 Connect 14400/ARQ/V32bis MNP:Y";
  block.downloads = {"newer [DL] (CPS = 1)", "older [DL] (CPS = 2)"};
  const std::optional<Call> call = parse_call(block);
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->caller_name, "Greg Williams");
  EXPECT_EQ(call->connect_speed, 14400);
  EXPECT_EQ(call->speed_text, "14400");
  EXPECT_EQ(call->mnp_flag, MnpFlag('Y'));
  EXPECT_EQ(call->downloads, block.downloads);
}

TEST(ParseCall, BlocksThatAreNoCallsArePassedOver) {
  CallBlock event;
  event.line_count = 2;
  event.header_line = "17:05 Node 1 started, waiting for calls";
  EXPECT_FALSE(parse_call(event).has_value());

  CallBlock nothing;
  EXPECT_FALSE(parse_call(nothing).has_value());

  CallBlock bracket_without_name_end;
  bracket_without_name_end.header_line = "17:05[Event] nightly maintenance";
  EXPECT_FALSE(parse_call(bracket_without_name_end).has_value());
}

Call make_call(std::string name, std::string speed, MnpFlag flag, std::size_t downloads) {
  Call call;
  call.caller_name = std::move(name);
  call.speed_text = std::move(speed);
  call.mnp_flag = flag;
  for (std::size_t n = 1; n <= downloads; ++n) {
    call.downloads.push_back("18:05:0" + std::to_string(n) + "    [DL] FILE" + std::to_string(n) +
                             ".ZIP (1000 bytes) via Zmodem (CPS = 1650)");
  }
  return call;
}

std::string padded(std::string text) {
  text.resize(78, ' ');
  return text;
}

TEST(ReportLine, NamesCallerConnectionAndDownloadCount) {
  const struct {
    Call call;
    RecorderMode mode;
    std::string line;
  } cases[] = {
      {make_call("John Smith", "14400", MnpFlag('Y'), 2), RecorderMode::kAfterCall,
       "Last Caller was John Smith at 14400MNP with 2 Downloads to Check."},
      {make_call("John Smith", "14400", MnpFlag('Y'), 2), RecorderMode::kWholeLog,
       "Caller was John Smith at 14400MNP with 2 Downloads to Check."},
      {make_call("Sysop", "0", MnpFlag('Y'), 1), RecorderMode::kWholeLog,
       "Caller was Sysop on LocallyMNP with 1 Download to Check."},
      {make_call("Sysop", "0", MnpFlag('N'), 1), RecorderMode::kWholeLog,
       "Caller was Sysop on Locally with 1 Download to Check."},
      {make_call("Mary", "2400", MnpFlag('y'), 0), RecorderMode::kAfterCall,
       "Last Caller was Mary at 2400 with 0 Downloads to Check."},
      {make_call("", "300", MnpFlag(), 12), RecorderMode::kWholeLog,
       "Caller was  at 300 with 12 Downloads to Check."},
      {make_call("Al", "300", MnpFlag(), 9), RecorderMode::kWholeLog,
       "Caller was Al at 300 with 9 Downloads to Check."},
      {make_call("Al", "300", MnpFlag(), 10), RecorderMode::kWholeLog,
       "Caller was Al at 300 with 10 Downloads to Check."},
      {make_call("Al", "300", MnpFlag(), 200), RecorderMode::kWholeLog,
       "Caller was Al at 300 with 200 Downloads to Check."},
      {make_call("Al", "300", MnpFlag(), 201), RecorderMode::kWholeLog,
       "Caller was Al at 300 with 201 Downloads to Check."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(report_line(c.call, c.mode), padded(c.line));
  }
}

TEST(ReportLine, LongLineIsCutAt78Columns) {
  const Call call = make_call(std::string(70, 'N'), "9600", MnpFlag(), 1);
  const std::string line = report_line(call, RecorderMode::kAfterCall);
  EXPECT_EQ(line, "Last Caller was " + std::string(62, 'N'));
}

TEST(PrintCallReport, AfterCallLeavesTheCursorOnTheFirstListLine) {
  Console console;
  console.set_colour(palette::kYellow, palette::kBlack);
  const Call call = make_call("John Smith", "14400", MnpFlag('Y'), 2);
  NumberTexts texts;
  print_call_report(console, call, RecorderMode::kAfterCall, texts);

  const Screen& screen = console.screen();
  EXPECT_EQ(screen.row_text(1),
            "Last Caller was John Smith at 14400MNP with 2 Downloads to Check.");
  EXPECT_EQ(screen.cell(1, 1).colour, (Colour{palette::kYellow, palette::kBlack}));
  // The line feed and the end of line leave two empty rows.
  EXPECT_EQ(screen.row_text(2), "");
  EXPECT_EQ(screen.row_text(3), "");
  EXPECT_EQ(screen.row_text(4), " 1)[DL] FILE1.ZIP (1000 bytes) via Zmodem (CPS = 1650)");
  EXPECT_EQ(screen.row_text(5), " 2)[DL] FILE2.ZIP (1000 bytes) via Zmodem (CPS = 1650)");
  EXPECT_EQ(screen.cell(4, 1).colour, (Colour{palette::kLightGrey, palette::kBlack}));
  EXPECT_EQ(screen.row_text(6), "");
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.colour(), (Colour{palette::kLightGrey, palette::kBlack}));
}

TEST(PrintCallReport, WholeLogHasNoEmptyLineAndNoDownloadsMovesBackToTheSameRow) {
  Console console;
  console.end_line();
  NumberTexts texts;
  print_call_report(console, make_call("Sysop", "0", MnpFlag(), 0), RecorderMode::kWholeLog, texts);
  const Screen& screen = console.screen();
  EXPECT_EQ(screen.row_text(2), "Caller was Sysop on Locally with 0 Downloads to Check.");
  EXPECT_EQ(screen.row(), 3);
}

TEST(DownloadListLine, NumbersAndTextFromColumn13) {
  Console console;
  write_download_list_line(console, 7, "123456789012TEXT");
  write_download_list_line(console, 12, "short");
  write_download_list_line(console, 100, "123456789012X");
  // Text that does not fit after the number starts on a row of its own.
  write_download_list_line(console, 1, "123456789012" + std::string(78, 'w'));
  // Text that just fits fills the row, which wraps before the line ends.
  write_download_list_line(console, 2, "123456789012" + std::string(77, 'f'));
  write_download_list_line(console, 3, "123456789012x");
  write_download_list_line(console, 1000000, "123456789012y");
  const Screen& screen = console.screen();
  EXPECT_EQ(screen.row_text(1), " 7)TEXT");
  EXPECT_EQ(screen.row_text(2), "12)");
  EXPECT_EQ(screen.row_text(3), "%100)X");
  EXPECT_EQ(screen.row_text(4), " 1)");
  EXPECT_EQ(screen.row_text(5), std::string(78, 'w'));
  EXPECT_EQ(screen.row_text(6), " 2)" + std::string(77, 'f'));
  EXPECT_EQ(screen.row_text(7), "");
  EXPECT_EQ(screen.row_text(8), " 3)x");
  EXPECT_EQ(screen.row_text(9), "%1E+06)y");
}

}  // namespace
}  // namespace fm
