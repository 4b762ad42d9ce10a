#include "call.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fm {
namespace {

// The list text starts at "[DL]" for numbers up to 9, whose time and blanks fill 12 columns.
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

// Brings an expected text to the full width that report_line returns, so the comparison covers the
// trailing blanks too.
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
  // 16 columns of "Last Caller was " and 62 of the name make 78, so nothing after the name is
  // left.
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

// A number and its text share a row up to 80 columns: three for " 2)" and 77 of text just fit,
// while 78 of text after " 1)" start a new row.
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
  // Row 6 was filled to its last column, so the cursor had already wrapped to row 7 when the line
  // ended, leaving that row empty.
  EXPECT_EQ(screen.row_text(7), "");
  EXPECT_EQ(screen.row_text(8), " 3)x");
  // A million does not fit "##" either; it is printed in exponent form behind the "%".
  EXPECT_EQ(screen.row_text(9), "%1E+06)y");
}

}  // namespace
}  // namespace fm
