/*
 * Checks the merge on the work table alone and then through merge_call. The parameterised cases
 * fill a class, merge a list of downloads in order and compare the text of all ten slots. The
 * remaining tests separate the rate from the entry's value and look at what a whole call prints,
 * in which colours, and what it leaves in the class. Entries come from make_entry, so their keys
 * and values are read from the same columns as the program's own.
 */
#include "class_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "download_entry.h"

namespace fm {
namespace {

// The default flag and caller let a case vary just what it is about. The caller is no part of the
// key, so a different name shows which of two entries with the same key survived.
Entry entry(const std::string& rate, const std::string& protocol, char flag = 'Y',
            const std::string& caller = "Some Caller") {
  return make_entry(rate, MnpFlag(flag), protocol, caller, "14400");
}

// The entries of top fill the first slots and blank entries the rest; top may hold at most
// kClassSlots entries, in descending order as the sort pass expects.
ClassEntries class_of(const std::vector<Entry>& top) {
  ClassEntries entries;
  entries.fill(Entry::blank());
  std::copy(top.begin(), top.end(), entries.begin());
  return entries;
}

Entry zero_bytes() {
  return Entry{std::string(kEntryLength, '\0')};
}

struct Download {
  Entry entry;
  double rate;
};

struct MergeCase {
  // The name becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  ClassEntries before;
  std::vector<Download> downloads;
  ClassEntries after;
};

class WorkTableCases : public ::testing::TestWithParam<MergeCase> {};

TEST_P(WorkTableCases, MergesIntoTheClass) {
  WorkTable table(GetParam().before);
  for (const Download& download : GetParam().downloads) {
    table.merge(download.entry, download.rate);
  }
  const ClassEntries after = table.class_entries();
  // Comparing slot by slot on the text lets a failure name its slot, counted from 1 as in the work
  // table.
  for (std::size_t slot = 0; slot < after.size(); ++slot) {
    EXPECT_EQ(after[slot].text, GetParam().after[slot].text) << "slot " << slot + 1;
  }
}

// Ten distinct keys at 1400, 1300 and so on down to 500, so a newcomer meets no blank slot.
std::vector<Entry> full_class_down_to_500() {
  std::vector<Entry> entries;
  for (int n = 0; n < kClassSlots; ++n) {
    entries.push_back(entry(std::to_string(1400 - 100 * n), "P" + std::to_string(n)));
  }
  return entries;
}

std::vector<Entry> full_class_with(const Entry& slot_10) {
  std::vector<Entry> entries = full_class_down_to_500();
  entries.back() = slot_10;
  return entries;
}

// One above the 500 in slot 10, the smallest whole lead that gets a newcomer in.
const Entry kNew501 = entry("501", "Newcomer");

// In the first case 750 starts in slot 11, passes the blanks and 700, and stops below 800. When a
// key comes twice in one call, 1500 first settles under 1600, then 1700 replaces it in slot 2 and
// rises to slot 1. With two stored matches 950 is compared with the lower one, 900, and replaces
// it although 1000 under the same key stays ahead.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, WorkTableCases,
    ::testing::Values(
        MergeCase{
            "NewKeyTakesItsPlaceInOrder",
            class_of({entry("900", "A"), entry("800", "B"), entry("700", "C")}),
            {{entry("750", "D"), 750}},
            class_of({entry("900", "A"), entry("800", "B"), entry("750", "D"), entry("700", "C")})},
        MergeCase{"NewcomerEqualToSlotTenStaysOut",
                  class_of(full_class_down_to_500()),
                  {{entry("500", "Newcomer"), 500}},
                  class_of(full_class_down_to_500())},
        MergeCase{"NewcomerAboveSlotTenPushesItOut",
                  class_of(full_class_down_to_500()),
                  {{kNew501, 501}},
                  class_of(full_class_with(kNew501))},
        MergeCase{"SameKeyLowerOrEqualRateChangesNothing",
                  class_of({entry("1500", "X"), entry("1250", "Y"), entry("1200", "K")}),
                  {{entry("1199", "K", 'Y', "New"), 1199}, {entry("1200", "K", 'Y', "New"), 1200}},
                  class_of({entry("1500", "X"), entry("1250", "Y"), entry("1200", "K")})},
        MergeCase{"SameKeyHigherRateReplacesAndRises",
                  class_of({entry("1500", "X"), entry("1250", "Y"), entry("1200", "K"),
                            entry("1100", "Z")}),
                  {{entry("1300", "K", 'Y', "New Caller"), 1300}},
                  class_of({entry("1500", "X"), entry("1300", "K", 'Y', "New Caller"),
                            entry("1250", "Y"), entry("1100", "Z")})},
        MergeCase{"SameKeyTwiceInOneCallKeepsTheBetter",
                  class_of({entry("1600", "A")}),
                  {{entry("1500", "K"), 1500}, {entry("1700", "K"), 1700}},
                  class_of({entry("1700", "K"), entry("1600", "A")})},
        MergeCase{"EqualRatesKeepTheEntryPlacedFirst",
                  class_of({entry("1500", "K", 'Y', "In The File")}),
                  {{entry("1500", "K", 'Y', "Newer"), 1500}},
                  class_of({entry("1500", "K", 'Y', "In The File")})},
        MergeCase{"EqualValueNewKeyStaysBelow",
                  class_of({entry("1500", "A")}),
                  {{entry("1500", "B"), 1500}},
                  class_of({entry("1500", "A"), entry("1500", "B")})},
        MergeCase{"MnpFlagIsPartOfTheKey",
                  class_of({entry("1500", "K", 'Y')}),
                  {{entry("1400", "K", 'N'), 1400}},
                  class_of({entry("1500", "K", 'Y'), entry("1400", "K", 'N')})},
        MergeCase{"BlankKeyMatchesTheLowestBlankEntry",
                  class_of({entry("900", "A"), entry("800", "B")}),
                  {{entry("700", "", ' '), 700}},
                  class_of({entry("900", "A"), entry("800", "B"), entry("700", "", ' ')})},
        MergeCase{"LastOfSeveralMatchingSlotsCompetes",
                  class_of({entry("1000", "K", 'Y', "First"), entry("900", "K", 'Y', "Second")}),
                  {{entry("950", "K", 'Y', "New"), 950}},
                  class_of({entry("1000", "K", 'Y', "First"), entry("950", "K", 'Y', "New")})},
        MergeCase{"ZeroByteEntriesOfAShortFileSortLikeBlanks",
                  [] {
                    ClassEntries entries;
                    entries.fill(zero_bytes());
                    return entries;
                  }(),
                  {{entry("300", "Zmodem"), 300}},
                  [] {
                    // The newcomer climbs past all ten entries and the last one ends in the spare
                    // slot, so nine zero-byte entries remain.
                    ClassEntries entries;
                    entries.fill(zero_bytes());
                    entries[0] = entry("300", "Zmodem");
                    return entries;
                  }()}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

TEST(WorkTable, RateDecidesTheReplacementAndTheEntryValueTheOrder) {
  // A blank flag lets a protocol name's digits continue the rate column: the entry
  // value is 12345 though the rate is 12.
  const Entry digits = make_entry("12", MnpFlag(), "345", "Fan", "2400");
  ASSERT_EQ(digits.value(), 12345);
  WorkTable table(class_of({entry("900", "A")}));
  table.merge(digits, 12);
  EXPECT_EQ(table.slot(1).text, digits.text);
  EXPECT_EQ(table.slot(2).text, entry("900", "A").text);
  // Same key, rate 13: the stored entry's value 12345 is not below it.
  table.merge(make_entry("13", MnpFlag(), "345", "Other", "2400"), 13);
  EXPECT_EQ(table.slot(1).text, digits.text);
}

// The rates run from 201 to 200 + count, so the last download is the fastest. The number speed
// sets the cap on the rates, while speed_text fills the entry's last column.
Call call_with_downloads(std::string speed_text, float speed, int count) {
  Call call;
  call.caller_name = "Dave Harris";
  call.connect_speed = speed;
  call.speed_text = std::move(speed_text);
  call.mnp_flag = MnpFlag('Y');
  for (int n = 1; n <= count; ++n) {
    call.downloads.push_back("20:04:52    [DL] FILE" + std::to_string(n) +
                             ".ZIP (96540 bytes) via Zmodem (CPS = " + std::to_string(200 + n) +
                             ")");
  }
  return call;
}

TEST(MergeCall, ReprintsEveryListLineInDarkGreyThenLightGrey) {
  Console console;
  console.set_colour(palette::kLightGrey, palette::kBlack);
  ClassEntries entries = class_of({});
  // The cap at 2400 with this factor is 314, so all twelve rates count.
  merge_call(console, entries, call_with_downloads("2400", 2400, 12), 1.31f);

  const Screen& screen = console.screen();
  EXPECT_EQ(screen.row_text(1), " 1)[DL] FILE1.ZIP (96540 bytes) via Zmodem (CPS = 201)");
  EXPECT_EQ(screen.row_text(12), "12)[DL] FILE12.ZIP (96540 bytes) via Zmodem (CPS = 212)");
  EXPECT_EQ(screen.cell(12, 1).colour, (Colour{palette::kDarkGrey, palette::kBlack}));
  EXPECT_EQ(screen.colour(), (Colour{palette::kLightGrey, palette::kBlack}));
  // One entry for the key: the best of the twelve rates.
  EXPECT_EQ(entries[0].text, make_entry("212", MnpFlag('Y'), "Zmodem", "Dave Harris", "2400").text);
  // The later downloads replaced the first one's entry instead of taking slots of their own.
  EXPECT_EQ(entries[1].text, Entry::blank().text);
}

// A speed of 0 gives a cap of 0, so each rate is blanked to 0 and cannot beat the stored 100.
TEST(MergeCall, LocalCallNeverChangesTheClass) {
  Console console;
  const ClassEntries before = class_of({entry("100", "Zmodem"), entry("90", "Kermit")});
  ClassEntries entries = before;
  merge_call(console, entries, call_with_downloads("0", 0, 3), 1.31f);
  EXPECT_EQ(entries, before);
  EXPECT_EQ(console.screen().row_text(3), " 3)[DL] FILE3.ZIP (96540 bytes) via Zmodem (CPS = 203)");
}

TEST(MergeCall, NoDownloadsPrintsNothingAndKeepsTheClass) {
  Console console;
  const ClassEntries before = class_of({entry("100", "Zmodem")});
  ClassEntries entries = before;
  merge_call(console, entries, call_with_downloads("2400", 2400, 0), 1.31f);
  EXPECT_EQ(entries, before);
  // The loop body never ran, so the cursor is still on the first row.
  EXPECT_EQ(console.screen().row(), 1);
  EXPECT_EQ(console.screen().row_text(1), "");
  EXPECT_EQ(console.screen().colour(), (Colour{palette::kLightGrey, palette::kBlack}));
}

}  // namespace
}  // namespace fm
