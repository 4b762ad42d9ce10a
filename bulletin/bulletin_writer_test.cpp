#include "bulletin_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbs/conversions.h"
#include "temp_dir.h"
#include "test_entries.h"

namespace fm {
namespace {

using testing::entry_text;
using testing::kCrLf;

const float kUsualFactor = to_stored(to_stored(0.3) + 1.01f);

std::string line(std::string_view text) {
  return std::string(text) + std::string(kCrLf);
}
std::string at(int blanks) {
  return std::string(static_cast<std::size_t>(blanks), ' ');
}
std::string bar(int length) {
  return std::string(static_cast<std::size_t>(length), '\xDF');
}

std::string opening() {
  return line("@07@@CLS@The fastest movers to date are;") + line("");
}

std::string heading(std::string_view speed, int underline) {
  return line(at(28) + "@0F@at " + std::string(speed) + " baud") +
         line(at(28) + std::string(static_cast<std::size_t>(underline), '\xC4') + "@07@");
}

std::string leader_line(std::string_view who_and_how, std::string_view picture) {
  return line(at(10) + std::string(who_and_how) + std::string(picture));
}

std::string rate_line(std::string_view label, int nominal_part, int excess_part) {
  return line("@07@" + std::string(label) + "@0E@" + bar(nominal_part) + "@0C@" + bar(excess_part) +
              "@07@");
}

std::size_t count_of(std::string_view text, std::string_view piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string_view::npos;
       at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

class RendererTest : public ::testing::Test {
 protected:
  RendererTest() {
    for (ClassEntries& slots : entries_) {
      slots.fill(Entry::blank());
    }
    options_.mnp_factor = kUsualFactor;
    options_.classes = ClassSelection::none();
  }

  void put(int speed_class, int slot, std::string text) {
    entries_[static_cast<std::size_t>(speed_class - 1)][static_cast<std::size_t>(slot - 1)] =
        Entry{std::move(text)};
  }
  void select(int speed_class) { options_.classes.select(SpeedClass(speed_class)); }
  std::string render() { return render_listing(entries_, options_, console_); }

  AllEntries entries_;
  Options options_;
  Console console_;
};

TEST_F(RendererTest, OneLeaderOfTheFourteenFourClass) {
  select(2);
  put(2, 1, entry_text("1650", "Y", "Zmodem", "Jane Caller", "14400"));
  const std::string expected =
      "@07@@CLS@The fastest movers to date are;\r\n"
      "\r\n" +
      std::string(28, ' ') + "@0F@at 14400 baud\r\n" + std::string(28, ' ') +
      std::string(13, '\xC4') + "@07@\r\n" + std::string(10, ' ') +
      "Jane Caller using Zmodem with MNP (114% Efficient)\r\n"
      "@07@1650 cps @0E@" +
      std::string(53, '\xDF') + "@0C@" + std::string(8, '\xDF') +
      "@07@\r\n"
      "\r\n";
  EXPECT_EQ(render(), expected);
}

TEST_F(RendererTest, RateLinesAndEfficiencies) {
  struct Case {
    const char* rate;
    const char* flag;
    const char* label;
    const char* picture;
    int nominal_part;
    int excess_part;
  };
  const std::vector<Case> cases = {
      {"1650", "Y", "1650 cps ", " (114% Efficient)", 53, 8},
      // No excess: the light red code is written all the same.
      {"1000", "Y", "1000 cps ", " ( 69% Efficient)", 37, 0},
      {"1000", "N", "1000 cps ", " ( 69% Efficient)", 37, 0},
      {"230", "Y", " 230 cps ", " ( 15% Efficient)", 8, 0},
      {"26", "Y", "  26 cps ", " (  1% Efficient)", 0, 0},
      {"16501", "Y", "6501 cps ", " (%1145% Efficient)", 53, 559},
  };
  select(2);
  for (const Case& c : cases) {
    put(2, 1, entry_text(c.rate, c.flag, "Ymodem-G", "Joe Bloggs", "14400"));
    const std::string mnp = std::string(c.flag) == "Y" ? " with MNP" : "";
    const std::string expected = opening() + heading("14400", 13) +
                                 leader_line("Joe Bloggs using Ymodem-G" + mnp, c.picture) +
                                 rate_line(c.label, c.nominal_part, c.excess_part) + line("");
    EXPECT_EQ(render(), expected) << "rate " << c.rate << " flag " << c.flag;
  }
}

TEST_F(RendererTest, HeadingShowsThePrintedSpeedUnderlinedToItsWidth) {
  struct Case {
    int speed_class;
    const char* speed_text;
    const char* printed;
    int underline;
  };
  const std::vector<Case> cases = {
      {1, "16800", "16800", 13}, {3, "9600", "9600", 12}, {6, "300", "300", 11}, {6, "0", "0", 9}};
  for (const Case& c : cases) {
    options_.classes = ClassSelection::none();
    select(c.speed_class);
    put(c.speed_class, 1, entry_text("100", "N", "Xmodem", "Caller", c.speed_text));
    const std::string listing = render();
    EXPECT_EQ(listing.substr(opening().size(), heading(c.printed, c.underline).size()),
              heading(c.printed, c.underline))
        << c.speed_text;
  }
}

// The first shown leader sets the class's measures; a blank slot before it does not.
TEST_F(RendererTest, MixedSpeedsAreMeasuredAgainstTheFirstLeader) {
  select(6);
  put(6, 1, entry_text("", "Y", "Zmodem", "Nobody", "19200"));
  put(6, 2, entry_text("3400", "Y", "Zmodem", "Fast Caller", "28800"));
  put(6, 3, entry_text("460", "N", "Kermit", "Medium Caller", "4800"));
  put(6, 4, entry_text("28", "N", "Xmodem", "Local Sysop", "0"));
  const std::string expected =
      opening() + heading("28800", 13) +
      leader_line("Fast Caller using Zmodem with MNP", " (118% Efficient)") +
      rate_line("3400 cps ", 53, 10) +
      leader_line("Medium Caller using Kermit", " ( 15% Efficient)") +
      rate_line(" 460 cps ", 8, 0) + leader_line("Local Sysop using Xmodem", " (  0% Efficient)") +
      rate_line("  28 cps ", 0, 0) + line("");
  EXPECT_EQ(render(), expected);
}

TEST_F(RendererTest, PassesOverEntriesWithoutARate) {
  select(2);
  put(2, 1, entry_text("1650", "Y", "Zmodem", "First", "14400"));
  put(2, 2, std::string(55, '\0'));
  put(2, 3, entry_text("0", "Y", "Zmodem", "Zero Rate", "14400"));
  put(2, 4, entry_text("1000", "Y", "Xmodem", "Second", "14400"));
  const std::string expected = opening() + heading("14400", 13) +
                               leader_line("First using Zmodem with MNP", " (114% Efficient)") +
                               rate_line("1650 cps ", 53, 8) +
                               leader_line("Second using Xmodem with MNP", " ( 69% Efficient)") +
                               rate_line("1000 cps ", 37, 0) + line("");
  EXPECT_EQ(render(), expected);
}

TEST_F(RendererTest, EfficiencyOverflowAndABarBeyondFullScale) {
  select(5);
  put(5, 1, entry_text("1322", "N", "Zmodem", "Lucky", "1200"));
  EXPECT_EQ(render(), opening() + heading("1200", 12) +
                          leader_line("Lucky using Zmodem", " (%1101% Efficient)") +
                          rate_line("1322 cps ", 53, 535) + line(""));
}

// A heading speed below 10 gives a nominal rate of 0: no efficiency and no bar.
TEST_F(RendererTest, ClassWithoutANominalRateShowsAnEmptyBar) {
  select(6);
  put(6, 1, entry_text("500", "N", "Zmodem", "Local Sysop", "0"));
  EXPECT_EQ(render(), opening() + heading("0", 9) +
                          leader_line("Local Sysop using Zmodem", " (  0% Efficient)") +
                          rate_line(" 500 cps ", 0, 0) + line(""));
}

TEST_F(RendererTest, MnpFactorOfZeroOrLessShowsEmptyBars) {
  select(2);
  put(2, 1, entry_text("1650", "Y", "Zmodem", "Jane Caller", "14400"));
  for (float factor : {0.0f, -0.49f}) {
    options_.mnp_factor = factor;
    EXPECT_EQ(render(), opening() + heading("14400", 13) +
                            leader_line("Jane Caller using Zmodem with MNP", " (114% Efficient)") +
                            rate_line("1650 cps ", 0, 0) + line(""))
        << factor;
  }
}

TEST_F(RendererTest, NothingToShowLeavesOnlyTheOpening) {
  struct Case {
    const char* name;
    std::vector<int> selected;
    float slot_limit;
  };
  put(4, 3, entry_text("200", "Y", "Zmodem", "Caller", "2400"));
  const std::vector<Case> cases = {{"no class selected", {}, 10},
                                   {"selected classes empty", {1, 2, 3, 5, 6}, 10},
                                   {"leader beyond the slot limit", {4}, 2},
                                   {"slot limit 0", {1, 2, 3, 4, 5, 6}, 0},
                                   {"negative slot limit", {1, 2, 3, 4, 5, 6}, -3}};
  for (const Case& c : cases) {
    options_.classes = ClassSelection::none();
    for (int speed_class : c.selected) {
      select(speed_class);
    }
    options_.slot_limit = c.slot_limit;
    EXPECT_EQ(render(), opening()) << c.name;
  }
}

TEST_F(RendererTest, SlotLimitSetsHowManySlotsAreExamined) {
  select(3);
  for (int slot = 1; slot <= kClassSlots; ++slot) {
    put(3, slot,
        entry_text(std::to_string(900 - slot), "Y", "P" + std::to_string(slot), "Caller", "9600"));
  }
  struct Case {
    float slot_limit;
    std::size_t leaders;
  };
  for (const Case& c :
       std::vector<Case>{{1, 1}, {2.5f, 2}, {9.99f, 9}, {10, 10}, {11, 10}, {1e9f, 10}}) {
    options_.slot_limit = c.slot_limit;
    EXPECT_EQ(count_of(render(), " using "), c.leaders) << c.slot_limit;
  }
}

TEST_F(RendererTest, ClassesFollowTheirOrderFastestFirst) {
  options_.classes = ClassSelection::all();
  const std::vector<std::string> speeds = {"16800", "14400", "9600", "2400", "1200", "300"};
  for (int speed_class = 1; speed_class <= kSpeedClassCount; ++speed_class) {
    put(speed_class, 1,
        entry_text("100", "N", "Zmodem", "Caller",
                   speeds[static_cast<std::size_t>(speed_class - 1)]));
  }
  const std::string listing = render();
  std::size_t previous = 0;
  for (const std::string& speed : speeds) {
    const std::size_t found = listing.find("@0F@at " + speed + " baud");
    ASSERT_NE(found, std::string::npos) << speed;
    EXPECT_GT(found, previous) << speed;
    previous = found;
  }
}

TEST_F(RendererTest, ConsoleShowsTheListingInItsColoursAndColumns) {
  select(2);
  put(2, 1, entry_text("1650", "Y", "Zmodem", "Jane Caller", "14400"));
  static_cast<void>(render());
  const Screen& screen = console_.screen();
  EXPECT_EQ(screen.row_text(1), "The fastest movers to date are;");
  EXPECT_EQ(screen.row_text(2), "");
  EXPECT_EQ(screen.row_text(3), at(27) + "at 14400 baud");
  EXPECT_EQ(screen.row_text(4), at(27) + std::string(13, '\xC4'));
  EXPECT_EQ(screen.row_text(5), at(9) + "Jane Caller using Zmodem with MNP (114% Efficient)");
  EXPECT_EQ(screen.row_text(6), "1650 cps " + bar(61));
  EXPECT_EQ(screen.row_text(7), "");
  EXPECT_EQ(screen.row(), 8);
  EXPECT_EQ(screen.column(), 1);

  const Colour grey{palette::kLightGrey, palette::kBlack};
  EXPECT_EQ(screen.cell(1, 1).colour, grey);
  EXPECT_EQ(screen.cell(3, 28).colour, (Colour{palette::kWhite, palette::kBlack}));
  EXPECT_EQ(screen.cell(4, 40).colour, (Colour{palette::kWhite, palette::kBlack}));
  EXPECT_EQ(screen.cell(5, 10).colour, grey);
  EXPECT_EQ(screen.cell(6, 1).colour, grey);
  EXPECT_EQ(screen.cell(6, 9).colour, grey);
  EXPECT_EQ(screen.cell(6, 10).colour, (Colour{palette::kYellow, palette::kBlack}));
  EXPECT_EQ(screen.cell(6, 62).colour, (Colour{palette::kYellow, palette::kBlack}));
  EXPECT_EQ(screen.cell(6, 63).colour, (Colour{palette::kLightRed, palette::kBlack}));
  EXPECT_EQ(screen.cell(6, 70).colour, (Colour{palette::kLightRed, palette::kBlack}));
  EXPECT_EQ(screen.colour(), grey);
}

// A caller's own bytes must not reach other callers' screens as a terminal
// sequence, a line break or an end-of-file mark.
TEST_F(RendererTest, ControlCodesOfLeaderboardTextReachTheFileAsQuestionMarks) {
  select(2);
  const std::string caller("Ev\x1b[2J\x1a\0\n\r\x7f\x07il", 14);
  const std::string protocol("Z\x1bmodem\x01", 8);
  put(2, 1, entry_text("1650", "Y", protocol, caller, "14400"));
  const std::string text = render();
  EXPECT_NE(text.find(at(10) + "Ev?[2J??????il using Z?modem? with MNP (114% Efficient)\r\n"),
            std::string::npos)
      << text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    const bool line_end =
        text.compare(i, 2, kCrLf) == 0 || (i > 0 && text.compare(i - 1, 2, kCrLf) == 0);
    EXPECT_TRUE((code >= 32 && code != 127) || line_end) << "byte " << int{code} << " at " << i;
  }
}

// An "@" of leaderboard text that the BBS would read as the start of a code (any
// colour, or a clear screen in any case) is "?"; every other "@" is the caller's.
struct CodeLikeText {
  const char* caller;
  const char* protocol;
  const char* shown;  // the leader line from the caller on
};

const CodeLikeText kCodeLikeTexts[] = {
    {"HI @00@HIDDEN @07@", "Zmodem", "HI ?00@HIDDEN ?07@ using Zmodem"},
    {"@cls@Wipe @ClS@ @CLS@", "@CLS@", "?cls@Wipe ?ClS@ ?CLS@ using ?CLS@"},
    {"@0c@@0C@@fA@ end", "Z@1F@", "?0c@?0C@?fA@ end using Z?1F@"},
    {"a@b @@07@ @0G@ @123@ @CLS x@", "@0", "a@b @?07@ @0G@ @123@ @CLS x@ using @0"},
    {"jane@example.com", "Zmodem", "jane@example.com using Zmodem"},
};

TEST_F(RendererTest, AtSignsThatWouldBeginACodeReachTheFileAsQuestionMarks) {
  select(2);
  for (const CodeLikeText& c : kCodeLikeTexts) {
    put(2, 1, entry_text("1650", "Y", c.protocol, c.caller, "14400"));
    const std::string text = render();
    EXPECT_EQ(text, opening() + heading("14400", 13) +
                        leader_line(c.shown, " with MNP (114% Efficient)") +
                        rate_line("1650 cps ", 53, 8) + line(""))
        << c.caller;
  }
}

// The picture is not fitted: at the right edge it simply goes on in the next row.
TEST_F(RendererTest, ConsoleWrapsALongLeaderLineInsideThePicture) {
  select(2);
  put(2, 1, entry_text("1650", "Y", "Zmodem-8K-Pro", std::string(32, 'C'), "14400"));
  static_cast<void>(render());
  const Screen& screen = console_.screen();
  const std::string shown = at(9) + std::string(32, 'C') + " using Zmodem-8K-Pr with MNP";
  const std::string picture = " (114% Efficient)";
  const std::size_t first_part = 80 - shown.size();
  EXPECT_EQ(screen.row_text(5), shown + picture.substr(0, first_part));
  EXPECT_EQ(screen.row_text(6), picture.substr(first_part));
  EXPECT_EQ(screen.row_text(7).substr(0, 9), "1650 cps ");
}

// The bulletin of a configuration that only its owner may write.
class WriteBulletinTest : public RendererTest {
 protected:
  Result<BulletinWritten> write() {
    dir_.write("FASTMOVE.CFG", "");
    Result<WritePermit> permit = WritePermit::judge(dir_.file("FASTMOVE.CFG"), dir_.home());
    if (!permit) {
      return permit.error();
    }
    return write_bulletin(entries_, options_, *permit, console_);
  }
  testing::TempDir dir_;
};

TEST_F(WriteBulletinTest, ReplacesAnExistingDisplayFile) {
  dir_.write("TOP.BBS", std::string(5000, 'x'));
  options_.display_file = dir_.file("TOP.BBS");
  select(2);
  put(2, 1, entry_text("1650", "Y", "Zmodem", "Jane Caller", "14400"));
  ASSERT_TRUE(write().ok());
  Console again;
  EXPECT_EQ(dir_.read("TOP.BBS"), render_listing(entries_, options_, again));
}

TEST_F(WriteBulletinTest, DisplayFileThatCannotBeCreatedShowsNothing) {
  dir_.write("plain-file", "x");
  select(2);
  put(2, 1, entry_text("1650", "Y", "Zmodem", "Jane Caller", "14400"));
  for (const std::string& name : {dir_.file("missing/TOP.BBS"), dir_.file("plain-file/TOP.BBS"),
                                  dir_.path().string(), std::string()}) {
    options_.display_file = name;
    const Result<BulletinWritten> status = write();
    ASSERT_FALSE(status.ok()) << name;
    EXPECT_EQ(status.error().file, name);
    EXPECT_FALSE(status.error().reason.empty()) << name;
    EXPECT_EQ(console_.screen().row(), 1) << name;
    EXPECT_EQ(console_.screen().column(), 1) << name;
  }
}

}  // namespace
}  // namespace fm
