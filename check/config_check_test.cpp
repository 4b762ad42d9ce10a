#include "config_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fm {
namespace {

CheckReport checked(std::string_view bytes) {
  // The check writes into this report by reference, so the report is declared first and outlives
  // it.
  CheckReport report;
  ConfigCheck check("FASTMOVE.CFG", report);
  check.feed(bytes);
  check.finish();
  return report;
}

// The findings without the closing note of the settings in force.
std::vector<Finding> line_findings(std::string_view bytes) {
  // The findings are copied here, while the temporary report still exists; a reference to them
  // would dangle after this statement.
  std::vector<Finding> findings = checked(bytes).findings();
  // Removing the last entry is valid even for an empty text, because finish adds its note in every
  // case and adds it last.
  findings.pop_back();
  return findings;
}

struct LineCase {
  const char* line;
  const char* finding;  // nullptr: the line gets none
  bool problem;
};

TEST(ConfigCheck, SaysWhatEachLineSetsAndWhatItProbablyMeant) {
  const LineCase cases[] = {
      {"MNPEXTRA=40", "\"MNPEXTRA=40\" sets MNPEXTRA to 40 (MNP factor 1.41)", false},
      {"mnpextra 40", "\"mnpextra 40\" sets MNPEXTRA to 40 (MNP factor 1.41)", false},
      {"  SHOWTOP=5  ", "\"  SHOWTOP=5  \" sets SHOWTOP to 5", false},
      {"output=/srv/bbs/Top.bbs", "\"output=/srv/bbs/Top.bbs\" sets OUTPUT to \"/srv/bbs/Top.bbs\"",
       false},
      {"SHOWBAUD=16800, 2400", "\"SHOWBAUD=16800, 2400\" sets SHOWBAUD to 16800, 2400", false},
      {"SHOWTOP = 5",
       "\"SHOWTOP = 5\" sets SHOWTOP to 0; the value starts after one separator character; write "
       "SHOWTOP=5",
       true},
      {"MNPEXTRA = 30",
       "\"MNPEXTRA = 30\" sets MNPEXTRA to 0 (MNP factor 1.01); the value starts after one "
       "separator character; write MNPEXTRA=30",
       true},
      {"OUTPUT == top.bbs",
       "\"OUTPUT == top.bbs\" sets OUTPUT to \"== top.bbs\"; the value starts after one separator "
       "character; write OUTPUT=top.bbs",
       true},
      {"SHOWTOPS=2",
       "\"SHOWTOPS=2\" sets SHOWTOP to 0; the key is SHOWTOP, and the \"S\" after it is taken as "
       "the separator, so the value is \"=2\"; write SHOWTOP=2",
       true},
      {"MNPEXTRA40",
       "\"MNPEXTRA40\" sets MNPEXTRA to 0 (MNP factor 1.01); no separator follows MNPEXTRA, so its "
       "digit \"4\" is skipped as one; write MNPEXTRA=40",
       true},
      {"SHOW_TOP=2", "\"SHOW_TOP=2\" sets nothing: SHOW_TOP is no key; write SHOWTOP=2", true},
      {"MNP EXTRA 30", "\"MNP EXTRA 30\" sets nothing: MNP EXTRA is no key; write MNPEXTRA=30",
       true},
      {"SHOWBUAD=9600", "\"SHOWBUAD=9600\" sets nothing: SHOWBUAD is no key; write SHOWBAUD=9600",
       true},
      {"OUTPT: x.bbs", "\"OUTPT: x.bbs\" sets nothing: OUTPT is no key; write OUTPUT=x.bbs", true},
      {"\xEF\xBB\xBFMNPEXTRA=40",
       "\"\\xEF\\xBB\\xBFMNPEXTRA=40\" sets nothing: a byte-order mark (EF BB BF) stands before "
       "MNPEXTRA, and the programs see it as part of the key; save the file as plain text, "
       "without the mark",
       true},
      {"\tSHOWTOP=3",
       "\"\\tSHOWTOP=3\" sets nothing: only blanks may stand before SHOWTOP, and a tab does; "
       "remove it",
       true},
      {"MNPEXTRA=ABC",
       "\"MNPEXTRA=ABC\" sets MNPEXTRA to 0 (MNP factor 1.01); the value holds no number, so it "
       "counts as 0; write a number after MNPEXTRA=",
       true},
      {"MNPEXTRA",
       "\"MNPEXTRA\" sets MNPEXTRA to 0 (MNP factor 1.01); the value holds no number, so it counts "
       "as 0; write a number after MNPEXTRA=",
       true},
      {"MNPEXTRA=4O", "\"MNPEXTRA=4O\" sets MNPEXTRA to 4 (MNP factor 1.05)", false},
      {"SHOWTOP=0", "\"SHOWTOP=0\" sets SHOWTOP to 0; the bulletin shows no leader then", true},
      {"OUTPUT=",
       "\"OUTPUT=\" sets OUTPUT to \"\"; TopBoard cannot write a display file without a name; "
       "write "
       "OUTPUT=FASTMOVE.BBS",
       true},
      {"OUTPUT  top.bbs",
       "\"OUTPUT  top.bbs\" sets OUTPUT to \" top.bbs\"; the name begins with a blank, which stays "
       "in it; write OUTPUT=top.bbs",
       true},
      {"SHOWBAUD=19200,9600",
       "\"SHOWBAUD=19200,9600\" sets SHOWBAUD to 9600; 19200 names no class (the classes are "
       "16800, 14400, 9600, 2400, 1200 and 300)",
       true},
      {"SHOWBAUD=9600 2400",
       "\"SHOWBAUD=9600 2400\" sets SHOWBAUD to no class; 96002400 names no class (the classes "
       "are 16800, 14400, 9600, 2400, 1200 and 300); the blanks join the speeds into one number: "
       "separate them with \",\"; no class is selected, so the bulletin shows no leader",
       true},
      {"SHOWBAUD=2400,ALL,9600",
       "\"SHOWBAUD=2400,ALL,9600\" sets SHOWBAUD to 2400; \"ALL\" is no speed, so the list ends "
       "there; \"9600\" after it is not read",
       true},
      {"SHOWBAUD=2400,,9600",
       "\"SHOWBAUD=2400,,9600\" sets SHOWBAUD to 2400; the list ends at an empty item; \"9600\" "
       "after it is not read",
       true},
      {"SHOWBAUD=9600,", "\"SHOWBAUD=9600,\" sets SHOWBAUD to 9600", false},
      {"SHOWBAUD",
       "\"SHOWBAUD\" sets SHOWBAUD to no class; no class is selected, so the bulletin shows no "
       "leader",
       true},
      {"COLOR=1",
       "\"COLOR=1\" sets nothing: COLOR is no key (the keys are MNPEXTRA, SHOWTOP, OUTPUT, "
       "SHOWBAUD, CLASSES, ANSIFILE, UTF8FILE, ASCIIFILE, HTMLFILE, JSONFILE and BBSNAME)",
       false},
      {"; SHOWTOP=5 shows five", nullptr, false},
      {"Leaders shown for each class", nullptr, false},
      {"INPUT=x",
       "\"INPUT=x\" sets nothing: INPUT is no key (the keys are MNPEXTRA, SHOWTOP, OUTPUT, "
       "SHOWBAUD, CLASSES, ANSIFILE, UTF8FILE, ASCIIFILE, HTMLFILE, JSONFILE and BBSNAME)",
       false},
      {"AnsiFile=Top.ans", "\"AnsiFile=Top.ans\" sets ANSIFILE to \"Top.ans\"", false},
      {"HTMLFILE=/srv/www/top.html",
       "\"HTMLFILE=/srv/www/top.html\" sets HTMLFILE to \"/srv/www/top.html\"", false},
      {"JSONFILE",
       "\"JSONFILE\" sets JSONFILE to \"\"; TopBoard cannot write a file without a name and says "
       "so at every run; write JSONFILE=NAME, or remove the line",
       true},
      {"ASCIIFILE  top.asc",
       "\"ASCIIFILE  top.asc\" sets ASCIIFILE to \" top.asc\"; the name begins with a blank, "
       "which stays in it; write ASCIIFILE=top.asc",
       true},
      {"UTF8FILES=top.utf",
       "\"UTF8FILES=top.utf\" sets UTF8FILE to \"=top.utf\"; the key is UTF8FILE, and the \"S\" "
       "after it is taken as the separator, so the value is \"=top.utf\"; write UTF8FILE=top.utf",
       true},
      {"UTF8FIL=top.utf",
       "\"UTF8FIL=top.utf\" sets nothing: UTF8FIL is no key; write UTF8FILE=top.utf", true},
      {"HTMFILE=top.htm",
       "\"HTMFILE=top.htm\" sets nothing: HTMFILE is no key; write HTMLFILE=top.htm", true},
      {"BbsName=The Night Owl", "\"BbsName=The Night Owl\" sets BBSNAME to \"The Night Owl\"",
       false},
      {"BBSNAME", "\"BBSNAME\" sets BBSNAME to \"\"", false},
      {"BBS_NAME=Owl", "\"BBS_NAME=Owl\" sets nothing: BBS_NAME is no key; write BBSNAME=Owl",
       true},
      {"", nullptr, false},
  };
  for (const LineCase& c : cases) {
    const std::vector<Finding> findings = line_findings(std::string(c.line) + "\r\n");
    if (c.finding == nullptr) {
      EXPECT_TRUE(findings.empty()) << c.line << ": " << findings.front().text;
      continue;
    }
    ASSERT_EQ(findings.size(), 1U) << c.line;
    EXPECT_EQ(findings[0], (Finding{"FASTMOVE.CFG:1", c.finding, c.problem})) << c.line;
  }
}

TEST(ConfigCheck, NumbersLinesAsAnEditorShowsThemAndTellsWhichLineDecides) {
  const std::vector<Finding> findings =
      line_findings("; settings\r\nSHOWTOP=3\r\n\r\nSHOWTOP = 4\r\n");
  ASSERT_EQ(findings.size(), 2U);
  EXPECT_EQ(findings[0].where, "FASTMOVE.CFG:2");
  EXPECT_EQ(findings[1].where, "FASTMOVE.CFG:4");
  EXPECT_TRUE(findings[1].text.ends_with("; this replaces line 2")) << findings[1].text;
}

TEST(ConfigCheck, LinesEndingInLineFeedAloneAreOneLineToThePrograms) {
  const std::vector<Finding> findings =
      line_findings("MNPEXTRA=40\nSHOWTOP=5\n; note\nOUTPUT=X.BBS\n");
  const std::vector<Finding> expected = {
      {"FASTMOVE.CFG:1", "\"MNPEXTRA=40...\" sets MNPEXTRA to 40 (MNP factor 1.41)", false},
      {"FASTMOVE.CFG:1",
       "lines 1 to 4 end in LF alone, and the programs end a line only at a CR: they read them as "
       "one line, of which only the start can set anything; save the file with CR LF line ends",
       true},
      {"FASTMOVE.CFG:2", "\"SHOWTOP=5\" sets nothing: it is part of line 1", false},
      {"FASTMOVE.CFG:4", "\"OUTPUT=X.BBS\" sets nothing: it is part of line 1", false},
  };
  EXPECT_EQ(findings, expected);
}

TEST(ConfigCheck, TextAfterTheEndOfFileCharacterIsAProblemAndTheCharacterAloneIsNot) {
  EXPECT_EQ(checked("SHOWTOP=5\r\n\x1a").problem_count(), 0U);
  // The escape ends at the S, which is no hexadecimal digit; a letter from A to F there would
  // become part of it. The second SHOWTOP gets no finding of its own, and the problem is placed at
  // the last line before code 26.
  const std::vector<Finding> findings = line_findings("SHOWTOP=5\r\n\x1aSHOWTOP=7\r\n");
  ASSERT_EQ(findings.size(), 2U);
  EXPECT_EQ(findings[1].where, "FASTMOVE.CFG:1");
  EXPECT_TRUE(findings[1].problem);
}

TEST(ConfigCheck, EndsWithTheSettingsInForceAsTheProgramsHoldThem) {
  CheckReport report;
  ConfigCheck check("fastmove.cfg", report);
  // Fed in two pieces that split a line: the lines are those of the whole file.
  check.feed("MNPEXTRA=50\r\nSHOW");
  check.feed("BAUD=2400,300\r\n");
  check.finish();
  // The two options set here appear without "by default", the other two with it, and the further
  // forms are absent because no line names them.
  EXPECT_EQ(report.findings().back(),
            (Finding{"fastmove.cfg",
                     "in force: MNPEXTRA 50 (MNP factor 1.51); SHOWTOP 10 by default; OUTPUT "
                     "\"FASTMOVE.BBS\" by default; SHOWBAUD 2400, 300; FASTMOVE reads MNPEXTRA "
                     "alone",
                     false}));
  // The factor is compared with the one from options_from_lines rather than with a rounded 1.51,
  // which ties the check to the reading of the same line by other code.
  EXPECT_EQ(check.options().mnp_factor, options_from_lines({"MNPEXTRA=50"}).mnp_factor);
  EXPECT_EQ(check.mnp_extra(), 50.0f);
}

TEST(ConfigCheck, ClassesLinesAndTheShowBaudTheyName) {
  const std::string bad_list =
      "; write CLASSES=115200,57600,38400,19200,9600, with the speeds your "
      "callers connect at";
  const LineCase cases[] = {
      {"CLASSES=115200,57600",
       "\"CLASSES=115200,57600\" sets CLASSES to 115200, 57600 for classes 1 to 2, every other "
       "speed in class 6",
       false},
      {"CLASSES=115200,115200", nullptr, true},
      {"CLASSES=ALL", nullptr, true},
  };
  for (const LineCase& c : cases) {
    const std::vector<Finding> findings = line_findings(c.line);
    ASSERT_EQ(findings.size(), 1U) << c.line;
    EXPECT_EQ(findings[0].problem, c.problem) << c.line;
    if (c.finding != nullptr) {
      EXPECT_EQ(findings[0].text, c.finding);
    } else {
      EXPECT_NE(findings[0].text.find("is no list of one to five different whole speeds"),
                std::string::npos)
          << findings[0].text;
      EXPECT_TRUE(findings[0].text.ends_with(bad_list)) << findings[0].text;
    }
  }

  // SHOWBAUD is judged by the classes of the whole file, the CLASSES line after it.
  CheckReport report;
  ConfigCheck check("FASTMOVE.CFG", report);
  check.judge_show_baud_by(*SpeedClasses::from_list("115200,57600"));
  check.feed("SHOWBAUD=115200,300,16800\r\nCLASSES=115200,57600\r\n");
  check.finish();
  const std::vector<Finding>& findings = report.findings();
  ASSERT_EQ(findings.size(), 3U);
  EXPECT_EQ(findings[0].text,
            "\"SHOWBAUD=115200,300,16800\" sets SHOWBAUD to 115200, 300; 16800 names no class (the "
            "classes are 115200, 57600 and 300)");
  EXPECT_TRUE(findings[0].problem);
  EXPECT_NE(findings[2].text.find("SHOWBAUD 115200, 300; CLASSES 115200, 57600 for classes 1 to "
                                  "2, every other speed in class 6; FASTMOVE reads MNPEXTRA and "
                                  "CLASSES alone"),
            std::string::npos)
      << findings[2].text;
}

TEST(ConfigCheck, EditDistanceCountsATranspositionAsOne) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t distance;
  };
  // Some distances guard the limits in meant_key. INPUT is 3 from OUTPUT, where 1 is allowed, so
  // it stays an unknown word; SHOWBAUD and SHOWTOP are 4 apart, beyond the 2 allowed for either.
  // The empty text costs one insertion for each of the six letters.
  const Case cases[] = {
      {"SHOWTOP", "SHOWTOP", 0},   {"SHOWTP", "SHOWTOP", 1},   {"SHOWTOPX", "SHOWTOP", 1},
      {"SHOWOTP", "SHOWTOP", 1},   {"INPUT", "OUTPUT", 3},     {"", "OUTPUT", 6},
      {"MNPXETRA", "MNPEXTRA", 1}, {"SHOWBAUD", "SHOWTOP", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace fm
