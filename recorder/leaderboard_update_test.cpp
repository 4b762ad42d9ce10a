/*
 * Checks the way from a logged download line to a place in a class of ten entries. protocol_name
 * and rate_text cut the line, plausibility_cap limits the rate, and download_candidate joins the
 * results into an entry of fixed columns with its rate. WorkTable::merge then matches that entry
 * by its key, the MNP flag and protocol, and moves it by its value, while merge_call does this for
 * all downloads of a call and prints them. Everything runs in memory, with classes built by the
 * helpers entry and class_of, so the tests depend on no file and no order.
 */
#include "leaderboard_update.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace fm {
namespace {

// Both factors fit 1.01 plus a hundredth of MNPEXTRA, so 30 gives 1.31.
constexpr float kDefaultFactor = 1.31f;  // MNPEXTRA 30
constexpr float kNoExtraFactor = 1.01f;  // MNPEXTRA 0

// The name starts six characters after the position of ") via". When that text is absent the
// position counts as 0, so the name starts at column 6, and in "12345Ymodem (" that is the Y. It
// ends before the next "(", and the character in front of the bracket is dropped as the expected
// blank whatever it is: "Zmodem (" gives "Zmodem", but "X(" loses its X and gives nothing. A line
// shorter than six characters gives an empty name.
TEST(ProtocolName, TextAfterViaUpToTheBlankBeforeTheBracket) {
  const struct {
    const char* line;
    const char* protocol;
  } cases[] = {
      {"18:05 [3] Downloaded FILE.ZIP (CPS = 1650) via Zmodem (1650 cps) [...]", "Zmodem"},
      {"17:40:09    [DL] GSZ0512.ZIP (177230 bytes) via SEAlink (CPS = 956)", "SEAlink"},
      {"18:05 [DL] A.ZIP (1 bytes) via Ymodem-G Batch (CPS = 900)", "Ymodem-G Batch"},
      {"18:05 [DL] A.ZIP (1 bytes) via X(CPS = 100)", ""},  // "(" second: empty
      {"18:05 [DL] A.ZIP (1 bytes) via ((CPS = 100)", ""},  // "(" first: empty
      {"18:05 [DL] A.ZIP (1 bytes) via Kermit", "Kermit"},  // no "(": the rest
      {"18:05 [DL] A.ZIP (1 bytes) via", ""},
      {"12345Ymodem (CPS = 100) [", "Ymodem"},  // no ") via": from column 6
      {"1234", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(protocol_name(c.line), c.protocol) << c.line;
  }
}

// The same scheme with "CPS =" as the marker: its five characters and one more are passed over,
// then the text runs to the next ")". With "CPS = 1650)" the extra character is the blank, but
// with "CPS =1650)" it is the 1, which leaves "650". The result is raw text, so "1650 cps" comes
// back whole, and turning it into a number is left to later steps.
TEST(RateText, TextAfterCpsUpToTheClosingBracket) {
  const struct {
    const char* line;
    const char* rate;
  } cases[] = {
      {"18:05 [DL] A.ZIP (1 bytes) via Zmodem (CPS = 1650)", "1650"},
      {"18:05 [DL] A.ZIP (CPS = 1650) via Zmodem (1650 cps) [...]", "1650"},
      {"18:05 [DL] A.ZIP (CPS =1650)", "650"},  // one character after "=" is always skipped
      {"18:05 [DL] A.ZIP (CPS = 1650 cps)", "1650 cps"},
      {"18:05 [DL] A.ZIP (CPS = )", ""},
      {"18:05 [DL] A.ZIP (CPS = 1650", "1650"},  // no ")": the rest
      {"12345678) [(CPS ", "678"},               // no "CPS =": from column 6
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rate_text(c.line), c.rate) << c.line;
  }
}

// The result is cut to a whole number, not rounded: 16800 * 1.31 / 10 is 2200.8 and gives 2200,
// and 9600 * 1.01 / 10 is 969.6 and gives 969. A speed of 0 gives a cap of 0, which is what keeps
// local calls out.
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

TEST(MakeEntry, FixedColumnsFilledAndCut) {
  // The columns are rate 5, flag 1, protocol 12, caller 32 and speed 5, which makes 55 characters.
  // Short texts are filled with blanks on the right and long ones lose their end, so "123456"
  // becomes "12345" and "Ymodem-G Batch" becomes "Ymodem-G Bat".
  EXPECT_EQ(make_entry("1650", MnpFlag('Y'), "Zmodem", "John Smith", "14400").text,
            "1650 YZmodem      John Smith                      14400");
  const Entry cut =
      make_entry("123456", MnpFlag(), "Ymodem-G Batch", std::string(40, 'c'), "123456");
  EXPECT_EQ(cut.text, "12345 Ymodem-G Bat" + std::string(32, 'c') + "12345");
  EXPECT_EQ(cut.text.size(), 55u);
  // A blank entry is the same as one made from empty fields, so code may compare with either.
  EXPECT_EQ(make_entry("", MnpFlag(), "", "", "").text, Entry::blank().text);
}

TEST(DownloadCandidate, RateAboveTheCapIsBlanked) {
  Call call;
  call.caller_name = "Greg Williams";
  call.connect_speed = 14400;
  call.speed_text = "14400";
  call.mnp_flag = MnpFlag('Y');

  // The cap is 14400 * 1.31 / 10, cut to 1886. A rate equal to the cap still counts; only 1887 is
  // too high.
  const Candidate at_cap = download_candidate("18:05 [DL] A.ZIP (1 bytes) via Zmodem (CPS = 1886)",
                                              call, kDefaultFactor);
  EXPECT_EQ(at_cap.entry.text, "1886 YZmodem      Greg Williams                   14400");
  EXPECT_EQ(at_cap.rate, 1886);

  const Candidate above_cap = download_candidate(
      "18:05 [DL] A.ZIP (1 bytes) via Zmodem (CPS = 1887)", call, kDefaultFactor);
  // Only the rate column is blanked. The flag, protocol and caller stay, so the candidate still
  // has its key but competes with rate 0.
  EXPECT_EQ(above_cap.entry.text, "     YZmodem      Greg Williams                   14400");
  EXPECT_EQ(above_cap.rate, 0);

  const Candidate no_number =
      download_candidate("18:05 [DL] A.ZIP via Zmodem (CPS = fast)", call, kDefaultFactor);
  // Text that is no number counts as 0, which is not above the cap, so the column keeps the text
  // as it was.
  EXPECT_EQ(no_number.entry.text.substr(0, 5), "fast ");
  EXPECT_EQ(no_number.rate, 0);
}

TEST(DownloadCandidate, LocalCallsAdmitNoRate) {
  Call call;
  call.caller_name = "Sysop";
  call.speed_text = "0";
  // The test relies on the defaults of Call, a connect speed of 0 and a blank flag. The cap is
  // then 0, so 9000 is blanked, and the five rate columns and the flag column are all blanks.
  const Candidate local =
      download_candidate("21:30 [DL] A.ZIP via Zmodem (CPS = 9000)", call, kDefaultFactor);
  EXPECT_EQ(local.rate, 0);
  EXPECT_EQ(local.entry.text.substr(0, 6), "      ");
}

// The speed text is the same for every entry made here, and the caller is not part of the key, so
// a test can use the caller to tell which of two entries with equal keys was kept.
Entry entry(const std::string& rate, const std::string& protocol, char flag = 'Y',
            const std::string& caller = "Some Caller") {
  return make_entry(rate, MnpFlag(flag), protocol, caller, "14400");
}

// Fills the slots after the given entries with blanks. The copy does not check the length, so top
// must hold no more than kClassSlots entries.
ClassEntries class_of(const std::vector<Entry>& top) {
  ClassEntries entries;
  entries.fill(Entry::blank());
  std::copy(top.begin(), top.end(), entries.begin());
  return entries;
}

// Stands for a slot past the end of a short file, which is read as zero bytes rather than blanks.
Entry zero_bytes() {
  return Entry{std::string(kEntryLength, '\0')};
}

// The rate is given beside the entry because merge uses them for different decisions: the rate for
// replacing an entry, the value read from the entry text for the order.
struct Download {
  Entry entry;
  double rate;
};

// The downloads are merged in the order listed, and the class is compared only after the last of
// them.
struct MergeCase {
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
  // Only the class slots are compared; what remains in the spare slot does not show here.
  const ClassEntries after = table.class_entries();
  for (std::size_t slot = 0; slot < after.size(); ++slot) {
    EXPECT_EQ(after[slot].text, GetParam().after[slot].text) << "slot " << slot + 1;
  }
}

// Gives the protocols P0 to P9 the rates 1400, 1300 and so on to 500, all with different keys, so
// a new key must beat 500 to get in.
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

const Entry kNew501 = entry("501", "Newcomer");

// Each merge lets the last slot with the same key compete and replaces it only when the new rate
// is strictly higher; a new key competes from below slot 10. One pass from the bottom up then
// swaps neighbours when the lower one has the higher value, so equal values stay put. For the
// rates 100, 200, 300 the first pass carries 300 to the top and leaves 300, 100, 200; the second
// gives 300, 200, 100. A changed entry in an ordered class reaches its place in one pass, as 1300
// does when it rises above 1250.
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
        MergeCase{
            "SameRateTwiceInOneCallKeepsTheNewerDownload",
            class_of({}),
            {{entry("1500", "K", 'Y', "Newer"), 1500}, {entry("1500", "K", 'Y', "Older"), 1500}},
            class_of({entry("1500", "K", 'Y', "Newer")})},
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
        // A class out of order, as a damaged file holds it, is sorted one pass per
        // download, also by downloads that change no entry.
        MergeCase{"UnorderedClassTakesOnePassPerDownload",
                  class_of({entry("100", "A"), entry("200", "B"), entry("300", "C")}),
                  {{entry("50", "A"), 50}},
                  class_of({entry("300", "C"), entry("100", "A"), entry("200", "B")})},
        MergeCase{"UnorderedClassIsInOrderAfterTwoPasses",
                  class_of({entry("100", "A"), entry("200", "B"), entry("300", "C")}),
                  {{entry("50", "A"), 50}, {entry("50", "A"), 50}, {entry("50", "A"), 50}},
                  class_of({entry("300", "C"), entry("200", "B"), entry("100", "A")})},
        MergeCase{"ZeroByteEntriesOfAShortFileSortLikeBlanks",
                  [] {
                    // Zero bytes are worth 0 like blanks, so 300 rises past all ten slots to slot
                    // 1. One zero entry drops out at the bottom, and the other nine keep their
                    // bytes.
                    ClassEntries entries;
                    entries.fill(zero_bytes());
                    return entries;
                  }(),
                  {{entry("300", "Zmodem"), 300}},
                  [] {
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
  // The place is decided by 12345 against 900; ordered by the rate 12, this entry would stand
  // below A.
  EXPECT_EQ(table.slot(1).text, digits.text);
  EXPECT_EQ(table.slot(2).text, entry("900", "A").text);
  // Same key, rate 13: the stored entry's value 12345 is not below it.
  table.merge(make_entry("13", MnpFlag(), "345", "Other", "2400"), 13);
  // Comparing the two entry values instead would have replaced it, since the newcomer reads as
  // 13345 against 12345.
  EXPECT_EQ(table.slot(1).text, digits.text);
}

// An emptied spare slot (value 0) stands above a negative slot 10, so the next
// download's pass lifts it in, even when the class was in order before.
TEST(WorkTable, EmptiedSpareSlotRisesAboveNegativeValues) {
  std::vector<Entry> top = full_class_down_to_500();
  // Slots 9 and 10 get values below 0, the worth of an empty slot, while slots 1 to 8 keep 1400
  // down to 700.
  top[8] = entry("-5", "Minus5");
  top[9] = entry("-6", "Minus6");
  WorkTable table(class_of(top));
  // Shares its key with slot 1, whose 1400 it cannot beat, so merging it changes no entry and only
  // runs the ordering pass.
  const Entry unchanged = entry("1", "P0");
  table.merge(unchanged, 1);
  table.merge(unchanged, 1);
  // The first pass lifted the empty spare entry past -6 and -5 and stopped it below 700, which
  // pushed -6 out into the spare slot. The second pass found nothing to move.
  EXPECT_EQ(table.slot(9).text, "");
  EXPECT_EQ(table.slot(10).text, top[8].text);
  // This replaces the -6 in the spare slot by an empty entry worth 0, above the -5 in slot 10. A
  // table that remembers being in order has to forget it here, or the next merge would skip the
  // pass that is needed.
  table.empty_spare_slot();
  table.merge(unchanged, 1);
  // The empty entry rises past -5 but stops below slot 9, which is also worth 0, because equal
  // values do not swap.
  EXPECT_EQ(table.slot(10).text, "");
}

// Download n has the rate 200 + n, so later downloads are better. The numeric speed sets the cap,
// while the speed text is what goes into the entry.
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
  // The cap for 2400 is 314, so all the rates from 201 to 212 are admitted, and each beats the one
  // before it.
  merge_call(console, entries, call_with_downloads("2400", 2400, 12), 1.31f);

  const Screen& screen = console.screen();
  // The time and the blanks after it are dropped, and the number is set right in two columns, so
  // the text after the bracket lines up from 1 to 12.
  EXPECT_EQ(screen.row_text(1), " 1)[DL] FILE1.ZIP (96540 bytes) via Zmodem (CPS = 201)");
  EXPECT_EQ(screen.row_text(12), "12)[DL] FILE12.ZIP (96540 bytes) via Zmodem (CPS = 212)");
  EXPECT_EQ(screen.cell(12, 1).colour, (Colour{palette::kDarkGrey, palette::kBlack}));
  // The colour is set back after the list, so that later output does not come out dark grey.
  EXPECT_EQ(screen.colour(), (Colour{palette::kLightGrey, palette::kBlack}));
  // One entry for the key: the best of the twelve rates.
  EXPECT_EQ(entries[0].text, make_entry("212", MnpFlag('Y'), "Zmodem", "Dave Harris", "2400").text);
  // All twelve downloads share one key, so they improve a single slot and the second one stays
  // blank.
  EXPECT_EQ(entries[1].text, Entry::blank().text);
}

TEST(MergeCall, LocalCallNeverChangesTheClass) {
  Console console;
  // The first entry has the same key as the downloads. At speed 0 their rates are blanked to 0,
  // which cannot replace 100, and the list is printed all the same.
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
  // The cursor has not moved and the colour is unchanged, so an empty list leaves no trace on the
  // screen.
  EXPECT_EQ(console.screen().row(), 1);
  EXPECT_EQ(console.screen().row_text(1), "");
  EXPECT_EQ(console.screen().colour(), (Colour{palette::kLightGrey, palette::kBlack}));
}

// Merging under a cap worked out once builds an entry only when it enters the class;
// the class must end as merging every built candidate leaves it.
TEST(WorkTable, MergeUnderCapAgreesWithMergingBuiltCandidates) {
  // The lines aim at places where a shortcut could differ from built entries. The two long
  // protocol names agree in their first 12 characters, so they share a key only once cut to the
  // column. 99999 is above every cap used here, 1200.5 has a fraction and comes with an empty
  // protocol, and -5 is below every cap. The protocol 345 continues the rate 12 to 12345 when the
  // flag is blank. "Ymodem(" has no blank before its bracket and loses its last letter.
  const char* const lines[] = {
      "10:00 [DL] A.ZIP (1 bytes) via Zmodem (CPS = 1650)",
      "10:01 [DL] B.ZIP (1 bytes) via Zmodem (CPS = 1700)",
      "10:02 [DL] C.ZIP (1 bytes) via Zmodem (CPS = 1600)",
      "10:03 [DL] D.ZIP (1 bytes) via AVeryLongProtocolName (CPS = 1500)",
      "10:04 [DL] E.ZIP (1 bytes) via AVeryLongProtocolXXXX (CPS = 1550)",
      "10:05 [DL] F.ZIP (1 bytes) via Kermit (CPS = 99999)",
      "10:06 [DL] G.ZIP (1 bytes) via (CPS = 1200.5)",
      "10:07 [DL] H.ZIP (1 bytes) via 345 (CPS = 12)",
      "10:08 [DL] I.ZIP no via and no rate (",
      "10:09 [DL] J.ZIP (1 bytes) via Ymodem(CPS = -5)",
      "",
  };
  // The same lines meet different caps: 1454 for the first call blanks the rates from 1500 up,
  // while 1886 for the second admits them except 99999. At 2400 the cap is 314, and both zero
  // speeds, the negative one included, give 0. The tables carry over from call to call, so later
  // calls meet a class that is already filled.
  const struct {
    float speed;
    char flag;
    float factor;
  } calls[] = {{14400, 'Y', kNoExtraFactor}, {14400, 'Y', kDefaultFactor},
               {2400, ' ', kDefaultFactor},  {0, 'N', kDefaultFactor},
               {-0.0f, 'N', kNoExtraFactor}, {16800, 'Y', kDefaultFactor}};
  // Starts out of order, with -3 above 900 and above the blanks, so the ordering passes have work
  // to do from the first line on.
  const ClassEntries start =
      class_of({entry("1600", "Zmodem"), entry("-3", "Minus", 'N'), entry("900", "Kermit", 'N')});
  WorkTable built(start);
  WorkTable under_cap(start);
  WorkTable by_line(start);
  for (const auto& c : calls) {
    Call call;
    call.caller_name = "Some Caller";
    call.connect_speed = c.speed;
    call.speed_text = std::to_string(static_cast<int>(c.speed));
    call.mnp_flag = MnpFlag(c.flag);
    // The spare slot takes part in the ordering passes, so it has to be emptied in all three
    // tables alike before each call, or they would drift apart for a reason other than the
    // merging.
    built.empty_spare_slot();
    under_cap.empty_spare_slot();
    by_line.empty_spare_slot();
    for (const char* line : lines) {
      const Candidate candidate = download_candidate(line, call, c.factor);
      built.merge(candidate.entry, candidate.rate);
      // Takes the cap as a number worked out beforehand, while merge_download below gets the
      // factor; both must agree with the candidate built above.
      under_cap.merge_download_under_cap(line, call,
                                         plausibility_cap(call.connect_speed, c.factor));
      by_line.merge_download(line, call, c.factor);
      // Compared after every line, not just at the end, because a difference could be hidden by a
      // later merge, and the message then names the line that caused it.
      for (int slot = 1; slot <= WorkTable::kSlots; ++slot) {
        ASSERT_EQ(under_cap.slot(slot).text, built.slot(slot).text) << line << " slot " << slot;
        ASSERT_EQ(by_line.slot(slot).text, built.slot(slot).text) << line << " slot " << slot;
      }
    }
  }
}

}  // namespace
}  // namespace fm
