#include "leaderboard_merge.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace fm {
namespace {

constexpr float kDefaultFactor = 1.31f;  // MNPEXTRA 30
constexpr float kNoExtraFactor = 1.01f;  // MNPEXTRA 0

// The fraction is dropped, not rounded: 16800 times 1.31 over ten is 2200.8 and gives 2200. A
// speed of 0 gives a cap of 0, which no positive rate passes.
TEST(PlausibilityCap, ConnectSpeedTimesFactorOverTen) {
  const struct {
    float speed;
    std::int32_t at_default;
    std::int32_t without_extra;
  } cases[] = {
      {16800, 2200, 1696}, {14400, 1886, 1454}, {9600, 1257, 969}, {2400, 314, 242},
      {1200, 157, 121},    {300, 39, 30},       {0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plausibility_cap(c.speed, kDefaultFactor), c.at_default) << c.speed;
    EXPECT_EQ(plausibility_cap(c.speed, kNoExtraFactor), c.without_extra) << c.speed;
  }
}

// Each field is cut or filled on its own, so an overlong one never shifts the next: "123456" loses
// its last digit in both the rate and the speed column. With all fields empty the result equals a
// blank entry.
TEST(MakeEntry, FixedColumnsFilledAndCut) {
  EXPECT_EQ(make_entry("1650", MnpFlag('Y'), "Zmodem", "John Smith", "14400").text,
            "1650 YZmodem      John Smith                      14400");
  const Entry cut =
      make_entry("123456", MnpFlag(), "Ymodem-G Batch", std::string(40, 'c'), "123456");
  EXPECT_EQ(cut.text, "12345 Ymodem-G Bat" + std::string(32, 'c') + "12345");
  EXPECT_EQ(cut.text.size(), 55u);
  EXPECT_EQ(make_entry("", MnpFlag(), "", "", "").text, Entry::blank().text);
}

// A caller as a download's entry names it.
struct Caller {
  std::string name = "Some Caller";
  MnpFlag flag = MnpFlag('Y');
  // speed sets the cap and speed_text fills the last column; nothing ties them together, so a case
  // that changes one has to change the other.
  float speed = 14400;
  std::string speed_text = "14400";
};

// With an empty protocol two blanks stand before the bracket; the first is skipped, the bracket
// comes second, and the name is empty.
std::string download_line(const std::string& protocol, const std::string& rate) {
  return "18:05 [DL] A.ZIP (1 bytes) via " + protocol + " (CPS = " + rate + ")";
}

Call call_by(const Caller& caller, std::vector<std::string> download_lines) {
  Call call;
  call.caller_name = caller.name;
  call.connect_speed = caller.speed;
  call.speed_text = caller.speed_text;
  call.mnp_flag = caller.flag;
  call.downloads = std::move(download_lines);
  return call;
}

// The speed stays 14400, so under the default factor the cap is 1886. Rates in cases built this
// way must not exceed it, or they would be blanked instead of compared.
Call call_by(const std::string& name, char flag, std::vector<std::string> download_lines) {
  return call_by(Caller{.name = name, .flag = MnpFlag(flag)}, std::move(download_lines));
}

// One call block's merge, its list printed on a console of its own.
void merge(WorkTable& table, const Call& call, float mnp_factor = kDefaultFactor) {
  Console console;
  merge_call(console, table, call, mnp_factor);
}

Entry entry(const std::string& rate, const std::string& protocol, char flag = 'Y',
            const std::string& caller = "Some Caller") {
  // The same speed text as Caller's default, so that an expected entry equals the merged one in
  // its last column too.
  return make_entry(rate, MnpFlag(flag), protocol, caller, "14400");
}

// Takes at most ten entries, as the copy would run past the array with more. They are placed in
// the order given and not sorted, which the cases with an unordered class depend on.
ClassEntries class_of(const std::vector<Entry>& top) {
  ClassEntries entries;
  entries.fill(Entry::blank());
  std::copy(top.begin(), top.end(), entries.begin());
  return entries;
}

// Full length, unlike the empty text of a cleared spare slot.
Entry zero_bytes() {
  return Entry{std::string(kEntryLength, '\0')};
}

// Below whatever a download line can give, so that the entry of one download
// merged into this class always rises to slot 1.
ClassEntries class_of_low_entries() {
  ClassEntries entries;
  // The key "Low" matches no download used with this class, so each one enters through the spare
  // slot. A blanked rate counts as 0 and still stands above -100.
  entries.fill(entry("-100", "Low"));
  return entries;
}

// At 14400 the cap is 1886, so 1887 leaves the rate column blank while the rest of the entry
// stays. "fast" has the value 0, which is not above the cap, and so its text is kept. The local
// call's cap is 0 and blanks its 9000.
TEST(MergeCall, EntryOfADownloadTakesRateAndProtocolAndBlanksARateAboveTheCap) {
  const Caller greg{.name = "Greg Williams"};
  const Caller local{.name = "Sysop", .flag = MnpFlag(), .speed = 0, .speed_text = "0"};
  const struct {
    const char* name;
    Caller caller;
    std::string line;
    std::string entry;
  } cases[] = {
      {"AtTheCap", greg, download_line("Zmodem", "1886"),
       "1886 YZmodem      Greg Williams                   14400"},
      {"AboveTheCap", greg, download_line("Zmodem", "1887"),
       "     YZmodem      Greg Williams                   14400"},
      {"NoNumber", greg, download_line("Zmodem", "fast"),
       "fast YZmodem      Greg Williams                   14400"},
      {"LocalCallAdmitsNoRate", local, download_line("Zmodem", "9000"),
       "      Zmodem      Sysop                           0    "},
  };
  for (const auto& c : cases) {
    WorkTable table(class_of_low_entries());
    merge(table, call_by(c.caller, {c.line}));
    EXPECT_EQ(table.slot(1).text, c.entry) << c.name;
    // The old entries have moved down by one slot, so the download entered once and replaced none
    // of them.
    EXPECT_EQ(table.slot(2).text, entry("-100", "Low").text) << c.name;
  }
}

struct MergeCase {
  const char* name;
  ClassEntries before;
  std::vector<Call> calls;  // merged in turn
  ClassEntries after;
  friend void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }
};

class WorkTableCases : public ::testing::TestWithParam<MergeCase> {};

TEST_P(WorkTableCases, MergesIntoTheClass) {
  // One table takes all the calls, so what an earlier call leaves in the slots and in the order
  // flag acts on the next.
  WorkTable table(GetParam().before);
  for (const Call& call : GetParam().calls) {
    merge(table, call);
  }
  const ClassEntries after = table.class_entries();
  for (std::size_t slot = 0; slot < after.size(); ++slot) {
    EXPECT_EQ(after[slot].text, GetParam().after[slot].text) << "slot " << slot + 1;
  }
}

std::vector<Entry> full_class_down_to_500() {
  std::vector<Entry> entries;
  entries.reserve(kClassSlots);
  for (int n = 0; n < kClassSlots; ++n) {
    // Rates 1400, 1300 and so on down to 500, keys P0 to P9: with every slot taken and no key
    // shared, a newcomer has to beat 500 to come in.
    entries.push_back(entry(std::to_string(1400 - 100 * n), "P" + std::to_string(n)));
  }
  return entries;
}

std::vector<Entry> full_class_with(const Entry& slot_10) {
  std::vector<Entry> entries = full_class_down_to_500();
  // Takes the place of P9. Nothing is sorted here, so its rate should lie between 0 and the 600 of
  // slot 9 to give a class in order.
  entries.back() = slot_10;
  return entries;
}

const Entry kNew501 = entry("501", "Newcomer");

// A newcomer starts in slot 11 and rises past strictly lower values: 750 passes the blanks and 700
// and stops below 800, while 500 under a slot 10 of 500 stays outside. Where K stands twice, 950
// is compared with the lower entry, 900, and replaces it although 1000 stands above. In the
// unordered classes A at 50 loses to the stored 100 and takes no slot, yet each download brings a
// pass: 100, 200, 300 becomes 300, 100, 200, then 300, 200, 100, and the third pass moves nothing.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, WorkTableCases,
    ::testing::Values(
        MergeCase{
            "NewKeyTakesItsPlaceInOrder",
            class_of({entry("900", "A"), entry("800", "B"), entry("700", "C")}),
            {call_by("Some Caller", 'Y', {download_line("D", "750")})},
            class_of({entry("900", "A"), entry("800", "B"), entry("750", "D"), entry("700", "C")})},
        MergeCase{"NewcomerEqualToSlotTenStaysOut",
                  class_of(full_class_down_to_500()),
                  {call_by("Some Caller", 'Y', {download_line("Newcomer", "500")})},
                  class_of(full_class_down_to_500())},
        MergeCase{"NewcomerAboveSlotTenPushesItOut",
                  class_of(full_class_down_to_500()),
                  {call_by("Some Caller", 'Y', {download_line("Newcomer", "501")})},
                  class_of(full_class_with(kNew501))},
        MergeCase{"SameKeyLowerOrEqualRateChangesNothing",
                  class_of({entry("1500", "X"), entry("1250", "Y"), entry("1200", "K")}),
                  {call_by("New", 'Y', {download_line("K", "1199"), download_line("K", "1200")})},
                  class_of({entry("1500", "X"), entry("1250", "Y"), entry("1200", "K")})},
        MergeCase{"SameKeyHigherRateReplacesAndRises",
                  class_of({entry("1500", "X"), entry("1250", "Y"), entry("1200", "K"),
                            entry("1100", "Z")}),
                  {call_by("New Caller", 'Y', {download_line("K", "1300")})},
                  class_of({entry("1500", "X"), entry("1300", "K", 'Y', "New Caller"),
                            entry("1250", "Y"), entry("1100", "Z")})},
        MergeCase{
            "SameKeyTwiceInOneCallKeepsTheBetter",
            class_of({entry("1600", "A")}),
            {call_by("Some Caller", 'Y', {download_line("K", "1500"), download_line("K", "1700")})},
            class_of({entry("1700", "K"), entry("1600", "A")})},
        MergeCase{"EqualRatesKeepTheEntryPlacedFirst",
                  class_of({entry("1500", "K", 'Y', "In The File")}),
                  {call_by("Newer", 'Y', {download_line("K", "1500")})},
                  class_of({entry("1500", "K", 'Y', "In The File")})},
        // The older download's rate text differs, its rate does not.
        MergeCase{"SameRateTwiceInOneCallKeepsTheNewerDownload",
                  class_of({}),
                  {call_by("Some Caller", 'Y',
                           {download_line("K", "1500"), download_line("K", "1500.0")})},
                  class_of({entry("1500", "K")})},
        MergeCase{"EqualValueNewKeyStaysBelow",
                  class_of({entry("1500", "A")}),
                  {call_by("Some Caller", 'Y', {download_line("B", "1500")})},
                  class_of({entry("1500", "A"), entry("1500", "B")})},
        MergeCase{"MnpFlagIsPartOfTheKey",
                  class_of({entry("1500", "K", 'Y')}),
                  {call_by("Some Caller", 'N', {download_line("K", "1400")})},
                  class_of({entry("1500", "K", 'Y'), entry("1400", "K", 'N')})},
        // The key holds the protocol name's first twelve characters.
        MergeCase{"LongProtocolNamesMatchByTheirFirstTwelveCharacters",
                  class_of({entry("1500", "AVeryLongProtocolName"), entry("1400", "Kermit")}),
                  {call_by("Some Caller", 'Y', {download_line("AVeryLongProtocolXXXX", "1550")})},
                  class_of({entry("1550", "AVeryLongPro"), entry("1400", "Kermit")})},
        MergeCase{"BlankKeyMatchesTheLowestBlankEntry",
                  class_of({entry("900", "A"), entry("800", "B")}),
                  {call_by("Some Caller", ' ', {download_line("", "700")})},
                  class_of({entry("900", "A"), entry("800", "B"), entry("700", "", ' ')})},
        MergeCase{"LastOfSeveralMatchingSlotsCompetes",
                  class_of({entry("1000", "K", 'Y', "First"), entry("900", "K", 'Y', "Second")}),
                  {call_by("New", 'Y', {download_line("K", "950")})},
                  class_of({entry("1000", "K", 'Y', "First"), entry("950", "K", 'Y', "New")})},
        // A class out of order, as a damaged file holds it, is sorted one pass per
        // download, also by downloads that change no entry.
        MergeCase{"UnorderedClassTakesOnePassPerDownload",
                  class_of({entry("100", "A"), entry("200", "B"), entry("300", "C")}),
                  {call_by("Some Caller", 'Y', {download_line("A", "50")})},
                  class_of({entry("300", "C"), entry("100", "A"), entry("200", "B")})},
        MergeCase{"UnorderedClassIsInOrderAfterTwoPasses",
                  class_of({entry("100", "A"), entry("200", "B"), entry("300", "C")}),
                  {call_by("Some Caller", 'Y',
                           {download_line("A", "50"), download_line("A", "50"),
                            download_line("A", "50")})},
                  class_of({entry("300", "C"), entry("200", "B"), entry("100", "A")})},
        MergeCase{"ZeroByteEntriesOfAShortFileSortLikeBlanks",
                  [] {
                    ClassEntries entries;
                    // All ten slots are filled here because class_of would put blanks into those
                    // not given.
                    entries.fill(zero_bytes());
                    return entries;
                  }(),
                  {call_by("Some Caller", 'Y', {download_line("Zmodem", "300")})},
                  [] {
                    ClassEntries entries;
                    entries.fill(zero_bytes());
                    // The newcomer rises past all ten and pushes the last into the spare slot. The
                    // nine left keep their zero bytes; a merge does not turn them into blanks.
                    entries[0] = entry("300", "Zmodem");
                    return entries;
                  }()}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

TEST(WorkTable, RateDecidesTheReplacementAndTheEntryValueTheOrder) {
  // A blank flag lets a protocol name's digits continue the rate column: the entry
  // value is 12345 though the rate is 12.
  const Entry digits = make_entry("12", MnpFlag(), "345", "Fan", "2400");
  // The text reads "12", four blanks, then "345". The blanks do not end the number, so the digits
  // run together.
  ASSERT_EQ(digits.value(), 12345);
  const Caller fan{.name = "Fan", .flag = MnpFlag(), .speed = 2400, .speed_text = "2400"};
  WorkTable table(class_of({entry("900", "A")}));
  // At 2400 the cap is 314, so neither 12 here nor 13 below is blanked. The new key enters at slot
  // 11, and its entry value 12345, not its rate 12, lifts it past 900.
  merge(table, call_by(fan, {download_line("345", "12")}));
  EXPECT_EQ(table.slot(1).text, digits.text);
  EXPECT_EQ(table.slot(2).text, entry("900", "A").text);
  // Same key, rate 13: the stored entry's value 12345 is not below it.
  Caller other = fan;
  other.name = "Other";
  merge(table, call_by(other, {download_line("345", "13")}));
  EXPECT_EQ(table.slot(1).text, digits.text);
}

// The spare slot emptied as a call block's merge begins (value 0) stands above a
// negative slot 10, so the next download's pass lifts it in, even when the class
// was in order before.
TEST(WorkTable, EmptiedSpareSlotRisesAboveNegativeValues) {
  std::vector<Entry> top = full_class_down_to_500();
  top[8] = entry("-5", "Minus5");
  top[9] = entry("-6", "Minus6");
  WorkTable table(class_of(top));
  // P0 stands at 1400, so a rate of 1 takes no slot and only a sort pass can move anything.
  const std::string unchanged = download_line("P0", "1");
  // The first pass lifts the spare's 0 past -6 and -5 up to slot 9, below 700. The second finds
  // nothing to move, and only then does the table count as in order.
  merge(table, call_by("Some Caller", 'Y', {unchanged, unchanged}));
  EXPECT_EQ(table.slot(9).text, "");
  EXPECT_EQ(table.slot(10).text, top[8].text);
  // The spare slot, holding -6 by now, is emptied to 0 again. With slot 10 at -5 the class no
  // longer counts as in order; otherwise the pass would be skipped, as this download takes no
  // slot.
  merge(table, call_by("Some Caller", 'Y', {unchanged}));
  EXPECT_EQ(table.slot(10).text, "");
}

Call call_with_downloads(std::string speed_text, float speed, int count) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n) {
    // Rates rise from 201 by one a line under a single key, so each line beats the one before it.
    // At 2400 with factor 1.31 the cap is 314, which leaves room for 113 lines before one is
    // blanked.
    lines.push_back("20:04:52    [DL] FILE" + std::to_string(n) +
                    ".ZIP (96540 bytes) via Zmodem (CPS = " + std::to_string(200 + n) + ")");
  }
  return call_by(Caller{.name = "Dave Harris",
                        .flag = MnpFlag('Y'),
                        .speed = speed,
                        .speed_text = std::move(speed_text)},
                 std::move(lines));
}

TEST(MergeCall, ReprintsEveryListLineInDarkGreyThenLightGrey) {
  Console console;
  console.set_colour(palette::kLightGrey, palette::kBlack);
  WorkTable table(class_of({}));
  // 201 enters through the spare slot and rises to slot 1, where the eleven better rates then
  // replace it one after another.
  merge_call(console, table, call_with_downloads("2400", 2400, 12), 1.31f);

  const Screen& screen = console.screen();
  // The time of day is left out and the number is set in two columns, so that 1 and 12 line up.
  EXPECT_EQ(screen.row_text(1), " 1)[DL] FILE1.ZIP (96540 bytes) via Zmodem (CPS = 201)");
  EXPECT_EQ(screen.row_text(12), "12)[DL] FILE12.ZIP (96540 bytes) via Zmodem (CPS = 212)");
  EXPECT_EQ(screen.cell(12, 1).colour, (Colour{palette::kDarkGrey, palette::kBlack}));
  EXPECT_EQ(screen.colour(), (Colour{palette::kLightGrey, palette::kBlack}));
  // One entry for the key: the best of the twelve rates.
  const ClassEntries entries = table.class_entries();
  EXPECT_EQ(entries[0].text, make_entry("212", MnpFlag('Y'), "Zmodem", "Dave Harris", "2400").text);
  // Still blank: the twelve downloads share one key and left no second entry behind.
  EXPECT_EQ(entries[1].text, Entry::blank().text);
}

TEST(MergeCall, LocalCallNeverChangesTheClass) {
  Console console;
  const ClassEntries before = class_of({entry("100", "Zmodem"), entry("90", "Kermit")});
  WorkTable table(before);
  // The cap of 0 blanks the rates 201 to 203, which then count as 0 against the 100 stored under
  // the same key, so none takes the slot.
  EXPECT_EQ(merge_call(console, table, call_with_downloads("0", 0, 3), 1.31f), 0U);
  EXPECT_EQ(table.class_entries(), before);
  // Blanking touches only the entry; the list line is printed with the rate it came with.
  EXPECT_EQ(console.screen().row_text(3), " 3)[DL] FILE3.ZIP (96540 bytes) via Zmodem (CPS = 203)");
}

TEST(MergeCall, NoDownloadsPrintsNothingAndKeepsTheClass) {
  Console console;
  const ClassEntries before = class_of({entry("100", "Zmodem")});
  WorkTable table(before);
  // With no download there is no sort pass either; only the spare slot and the marks are cleared.
  merge_call(console, table, call_with_downloads("2400", 2400, 0), 1.31f);
  EXPECT_EQ(table.class_entries(), before);
  EXPECT_EQ(console.screen().row(), 1);
  EXPECT_EQ(console.screen().row_text(1), "");
  // The closing colour is set even when no line was printed.
  EXPECT_EQ(console.screen().colour(), (Colour{palette::kLightGrey, palette::kBlack}));
}

// How many of the call's downloads the class holds when its merge is done.
TEST(MergeCall, CountsTheDownloadsThatEnteredTheClass) {
  // Left open at the end: each case adds its rate and the closing bracket.
  const std::string zmodem = "[DL] A.ZIP (1 bytes) via Zmodem (CPS = ";
  const std::string kermit = "[DL] B.ZIP (1 bytes) via Kermit (CPS = ";
  // Ten entries with one key that no download here has, so the newcomer at 100 has no match to
  // compete with and must beat 500.
  const std::vector<Entry> full(kClassSlots, entry("500", "Other"));
  const struct {
    const char* what;
    ClassEntries before;
    std::vector<std::string> downloads;
    std::size_t entered;
  } cases[] = {
      {"two keys into an empty class", class_of({}), {zmodem + "100)", kermit + "90)"}, 2},
      {"one key twice", class_of({}), {zmodem + "100)", zmodem + "120)"}, 1},
      {"a better rate for a key already there",
       class_of({entry("80", "Zmodem")}),
       {zmodem + "100)"},
       1},
      {"a lower rate for a key already there",
       class_of({entry("180", "Zmodem")}),
       {zmodem + "100)"},
       0},
      {"below all of a full class", class_of(full), {zmodem + "100)"}, 0},
      {"no downloads", class_of({}), {}, 0},
  };
  for (const auto& c : cases) {
    // A fresh table for each case. With one key twice, 120 replaces 100 in its own slot and the
    // mark there counts once. Below a full class the newcomer is marked too, but stays in slot 11,
    // which the count leaves out.
    WorkTable table(c.before);
    Console console;
    EXPECT_EQ(merge_call(console, table, call_by("Some Caller", 'Y', c.downloads), kDefaultFactor),
              c.entered)
        << c.what;
  }
}

}  // namespace
}  // namespace fm
