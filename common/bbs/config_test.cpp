#include "bbs/config.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "text/text_ops.h"

namespace fm {
namespace {

using Lines = std::vector<std::string>;
using testing::TempDir;

Lines split_whole(std::string_view bytes) {
  ConfigLineSplitter splitter;
  Lines lines;
  if (splitter.feed(bytes, lines)) {
    splitter.finish(lines);
  }
  return lines;
}

// The same bytes fed one at a time: no line rule may depend on where a read ends.
Lines split_bytewise(std::string_view bytes) {
  ConfigLineSplitter splitter;
  Lines lines;
  for (const char byte : bytes) {
    if (!splitter.feed(std::string_view(&byte, 1), lines)) {
      return lines;
    }
  }
  splitter.finish(lines);
  return lines;
}

TEST(ConfigLineSplitter, EndsLinesAtCarriageReturns) {
  using namespace std::string_literals;
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB", {"A", "B"}},
      {"A\r\r\nB", {"A", "", "B"}},
      {"A\r\n\nB", {"A", "\nB"}},
      {"A\nB\n", {"A\nB\n"}},
      {"A\n\rB\r", {"A\n\rB"}},
      {"A\n\r\nB\rC", {"A\n\r\nB", "C"}},
      {"A\0B\r\n"s, {"AB"}},
      {"A\r\0\nB"s, {"A", "B"}},
      {"A\n\0\rB\r"s, {"A\n\rB"}},
      {"A\r\nB\x1a"
       "C\r\n",
       {"A", "B"}},
      {"A\r\n\x1a"
       "B",
       {"A"}},
      {"\x1a\r\nA", {}},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(split_whole(bytes), expected) << "'" << bytes << "'";
    EXPECT_EQ(split_bytewise(bytes), expected) << "bytewise '" << bytes << "'";
  }
}

TEST(ConfigLineSplitter, KeepsTheFirst32767CharactersOfALine) {
  const std::string bytes = std::string(40000, 'X') + "\n\rB\rC";
  const Lines lines = split_bytewise(bytes);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(kMaxTextLength, 'X'));
  EXPECT_EQ(lines[1], "C") << "a CR after a bare LF stays in the line even where the line is cut";
}

TEST(ConfigLineSplitter, StopsTakingBytesAfterCode26) {
  ConfigLineSplitter splitter;
  Lines lines;
  EXPECT_TRUE(splitter.feed("MNPEXTRA=40\r\n", lines));
  EXPECT_FALSE(splitter.feed("SHOWTOP=3\x1aMNPEXTRA=0\r\n", lines));
  EXPECT_FALSE(splitter.feed("MNPEXTRA=0\r\n", lines));
  splitter.finish(lines);
  EXPECT_EQ(lines, (Lines{"MNPEXTRA=40", "SHOWTOP=3"}));
}

std::vector<int> selected(const ClassSelection& selection) {
  std::vector<int> numbers;
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    if (selection.contains(SpeedClass(number))) {
      numbers.push_back(number);
    }
  }
  return numbers;
}

TEST(SpeedList, SelectsTheClassesNamedBeforeTheFirstItemWithoutAPositiveNumber) {
  const std::pair<std::string, std::vector<int>> cases[] = {
      {"9600", {3}},
      {"16800,2400,300", {1, 4, 6}},
      {"16800, 2400", {1, 4}},
      {"19200,9600", {3}},
      {"2400,,9600", {4}},
      {"2400,ALL,9600", {4}},
      {"2400,0,9600", {4}},
      {"2400,-1,9600", {4}},
      {"", {}},
      {"ALL", {}},
      {"9600.0", {3}},
      {"9601", {}},
      {"9600 2400", {}},
      {"1200,1200", {5}},
      {"14400;9600,1200", {2, 5}},
      {" 300 ,", {6}},
  };
  for (const auto& [value, classes] : cases) {
    EXPECT_EQ(selected(parse_speed_list(value, SpeedClasses())), classes) << "'" << value << "'";
  }
}

struct OptionsCase {
  Lines lines;
  float mnp_factor;
  float slot_limit = 10;
  std::string display_file = "FASTMOVE.BBS";
  std::vector<int> classes = {1, 2, 3, 4, 5, 6};
};

void expect_options(const Options& options, const OptionsCase& c, const std::string& label) {
  EXPECT_EQ(options.mnp_factor, c.mnp_factor) << label;
  EXPECT_EQ(options.slot_limit, c.slot_limit) << label;
  EXPECT_EQ(options.display_file, c.display_file) << label;
  EXPECT_EQ(selected(options.classes), c.classes) << label;
}

TEST(Options, LinesSetTheirKeysOptionAndTheLastLineDecides) {
  const OptionsCase cases[] = {
      {{}, 1.31f},
      {{"UNKNOWN=5", "; MNPEXTRA=40"}, 1.31f},
      {{"MNPEXTRA=40"}, 1.41f},
      {{"mnpextra 40"}, 1.41f},
      {{"MNPEXTRA40"}, 1.01f},
      {{"MNPEXTRA  40"}, 1.41f},
      {{"MNPEXTRA=40%"}, 1.41f},
      {{"MNPEXTRA=4O"}, 1.05f},
      {{"MNPEXTRA=40", "MNPEXTRA=10"}, 1.11f},
      {{"MNPEXTRA"}, 1.01f},
      {{"MNPEXTRA=0"}, 1.01f},
      {{"MNPEXTRA=50"}, 1.51f},
      {{"MNPEXTRA=-20"}, 0.81f},
      {{"MNPEXTRA=30"}, 1.31f},
      {{"   MNPEXTRA=40   "}, 1.41f},
      {{"\tMNPEXTRA=40"}, 1.31f},
      {{"MNPEXTRA=40\nSHOWTOP=3\n"}, 1.41f},
      {{"SHOWTOP=3"}, 1.31f, 3},
      {{"SHOWTOP=2.5"}, 1.31f, 2.5f},
      {{"SHOWTOP=0.1"}, 1.31f, 0.1f},
      {{"SHOWTOP=-4"}, 1.31f, -4},
      {{"SHOWTOP"}, 1.31f, 0},
      {{"OUTPUT=C:\\BBS\\TOP.BBS"}, 1.31f, 10, "C:\\BBS\\TOP.BBS"},
      {{"output=/srv/bbs/Top.bbs  "}, 1.31f, 10, "/srv/bbs/Top.bbs"},
      {{"OUTPUT = X"}, 1.31f, 10, "= X"},
      {{"OUTPUTS=X.BBS"}, 1.31f, 10, "=X.BBS"},
      {{"OUTPUT"}, 1.31f, 10, ""},
      {{"OUTPUT=A", "OUTPUT=B"}, 1.31f, 10, "B"},
      {{"SHOWBAUD=9600"}, 1.31f, 10, "FASTMOVE.BBS", {3}},
      {{"showbaud 9600"}, 1.31f, 10, "FASTMOVE.BBS", {3}},
      {{"SHOWBAUD"}, 1.31f, 10, "FASTMOVE.BBS", {}},
      {{"SHOWBAUD=16800", "SHOWBAUD=1200,300"}, 1.31f, 10, "FASTMOVE.BBS", {5, 6}},
      {{"SHOWTOP=3", "MNPEXTRA=50", "OUTPUT=T.BBS", "SHOWBAUD=2400"}, 1.51f, 3, "T.BBS", {4}},
  };
  for (const OptionsCase& c : cases) {
    const std::string label = c.lines.empty() ? "(no lines)" : c.lines.front();
    expect_options(options_from_lines(c.lines), c, label);
  }
}

// The further forms' keys keep their value's case, begin with no older key and
// change no other option.
TEST(Options, FormKeysNameTheirFilesAsWritten) {
  struct FormCase {
    std::vector<std::string> lines;
    Form form;
    std::optional<std::string> file;
  };
  const FormCase cases[] = {
      {{}, Form::kAnsi, std::nullopt},
      {{"AnsiFile=Top.ans"}, Form::kAnsi, "Top.ans"},
      {{"UTF8FILE /srv/bbs/Top.utf  "}, Form::kUtf8, "/srv/bbs/Top.utf"},
      {{"ASCIIFILE=a.asc", "asciifile=B.asc"}, Form::kAscii, "B.asc"},
      {{"HTMLFILE"}, Form::kHtml, ""},
      {{"JSONFILE=Top.json"}, Form::kJson, "Top.json"},
      {{"JSONFILE=Top.json"}, Form::kHtml, std::nullopt},
      {{"\tHTMLFILE=x.html"}, Form::kHtml, std::nullopt},
  };
  for (const FormCase& c : cases) {
    const std::string label = c.lines.empty() ? "(no lines)" : c.lines.front();
    const Options options = options_from_lines(c.lines);
    EXPECT_EQ(options.form_file(c.form), c.file) << label;
    EXPECT_EQ(options.display_file, "FASTMOVE.BBS") << label;
    EXPECT_EQ(options.mnp_factor, 1.31f) << label;
    EXPECT_EQ(options.slot_limit, 10.0f) << label;
    EXPECT_EQ(options.classes, ClassSelection::all()) << label;
  }
}

// BBSNAME keeps its value as written, one separator skipped, and sets nothing else.
TEST(Options, BbsNameIsTakenAsWritten) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, ""},
      {{"BBSNAME=The Night Owl BBS"}, "The Night Owl BBS"},
      {{"bbsname:Caf\x82 Hub  "}, "Caf\x82 Hub"},
      {{"BBSNAME=One", "BbsName=Two"}, "Two"},
      {{"BBSNAME = Spaced"}, "= Spaced"},
      {{"BBSNAME"}, ""},
      {{"BBSNAMES=Other"}, "=Other"},
  };
  for (const auto& [lines, name] : cases) {
    const std::string label = lines.empty() ? "(no lines)" : lines.back();
    const Options options = options_from_lines(lines);
    EXPECT_EQ(options.bbs_name, name) << label;
    EXPECT_EQ(options.display_file, "FASTMOVE.BBS") << label;
    EXPECT_EQ(options.mnp_factor, 1.31f) << label;
    EXPECT_EQ(options.slot_limit, 10.0f) << label;
    for (const Form form : {Form::kHtml, Form::kJson}) {
      EXPECT_EQ(options.form_file(form), std::nullopt) << label;
    }
  }
}

TEST(Options, ClassesNameTheSpeedsThatShowBaudSelectsByWhereverItStands) {
  const struct {
    std::vector<std::string> lines;
    std::vector<float> speeds;  // empty: the leaderboard's own classes
    std::vector<int> classes;
    bool rejected;
  } cases[] = {
      {{}, {}, {1, 2, 3, 4, 5, 6}, false},
      {{"CLASSES=115200,57600,38400"}, {115200, 57600, 38400}, {1, 2, 3, 4, 5, 6}, false},
      {{"SHOWBAUD=57600,300,16800", "classes 115200,57600"}, {115200, 57600}, {2, 6}, false},
      {{"CLASSES=115200,57600", "SHOWBAUD=57600,300,16800"}, {115200, 57600}, {2, 6}, false},
      {{"SHOWBAUD=57600,16800", "CLASSES=57600,57600"}, {}, {1}, true},
      {{"CLASSES=57600", "CLASSES=ALL"}, {}, {1, 2, 3, 4, 5, 6}, true},
      {{"CLASSES=ALL", "CLASSES=9600,2400"}, {9600, 2400}, {1, 2, 3, 4, 5, 6}, false},
      {{"CLASSES"}, {}, {1, 2, 3, 4, 5, 6}, true},
  };
  for (const auto& c : cases) {
    const std::string label = c.lines.empty() ? "(no lines)" : c.lines.back();
    OptionsBuilder builder;
    for (const std::string& line : c.lines) {
      builder.apply(line);
    }
    const Options options = builder.options();
    const auto speeds = options.speed_classes.speeds();
    EXPECT_EQ(std::vector<float>(speeds.begin(), speeds.end()), c.speeds) << label;
    EXPECT_EQ(selected(options.classes), c.classes) << label;
    EXPECT_EQ(builder.classes_rejected(), c.rejected) << label;
    EXPECT_EQ(options.mnp_factor, 1.31f) << label;
  }
}

TEST(ReadConfig, ReadsTheFileAsLinesEndedByCarriageReturns) {
  const std::pair<std::string, OptionsCase> cases[] = {
      {"MNPEXTRA=40\r\nSHOWTOP=3\r\nOutput=Top.Bbs\r\nSHOWBAUD=2400\r\n",
       {{}, 1.41f, 3, "Top.Bbs", {4}}},
      {"MNPEXTRA=40\nSHOWTOP=3\nOUTPUT=X\n", {{}, 1.41f}},
      {"OUTPUT=X\nMNPEXTRA=40\n", {{}, 1.31f, 10, "X\nMNPEXTRA=40\n"}},
      {"MNPEXTRA=40\r\n\x1aMNPEXTRA=10\r\n", {{}, 1.41f}},
      {"MNPEXTRA=40", {{}, 1.41f}},
  };
  for (const auto& [bytes, expected] : cases) {
    TempDir dir;
    dir.write("FASTMOVE.CFG", bytes);
    Result<Options> options = read_config(config_path(dir.home()));
    ASSERT_TRUE(options.ok()) << options.error().reason;
    expect_options(options.value(), expected, bytes);
  }
}

TEST(ReadConfig, ReadsFilesLargerThanOneChunk) {
  // Lines that straddle the reads, and a CR LF split between two reads.
  std::string bytes;
  while (bytes.size() < 200000) {
    bytes += "REM " + std::string(997, '-') + "\r\n";
  }
  bytes.resize(65535);
  bytes += "\r\nMNPEXTRA=50\r\n" + std::string(70000, 'z') + "\r\nSHOWTOP=4";
  TempDir dir;
  dir.write("FASTMOVE.CFG", bytes);
  Result<Options> options = read_config(dir.file("FASTMOVE.CFG"));
  ASSERT_TRUE(options.ok());
  EXPECT_EQ(options->mnp_factor, 1.51f);
  EXPECT_EQ(options->slot_limit, 4.0f);
}

TEST(ReadConfig, AMissingFileIsAPlatformFailure) {
  TempDir dir;
  EXPECT_EQ(config_path(dir.home()), dir.home() + "FASTMOVE.CFG");
  Result<Options> options = read_config(config_path(dir.home()));
  ASSERT_FALSE(options.ok());
  EXPECT_EQ(options.error().file, dir.file("FASTMOVE.CFG"));
}

}  // namespace
}  // namespace fm
