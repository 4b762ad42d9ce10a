/*
 * Checks how a download line becomes a leaderboard entry, from the pieces to the whole. The two
 * text extractors run over well-formed and broken lines, the cap over connect speeds with two
 * factors, and make_entry over short and overlong texts. The last tests put a line through
 * download_candidate, where the cap decides whether the rate survives.
 */
#include "download_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace fm {
namespace {

constexpr float kDefaultFactor = 1.31f;  // MNPEXTRA 30
constexpr float kNoExtraFactor = 1.01f;  // MNPEXTRA 0

// Without the marker the search gives 0, and its five characters plus one make column 6: the name
// starts right behind 12345, and a line of four characters has nothing left.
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

// In the row with no digits the text after the marker starts with the bracket, at position 1, so
// zero characters remain in front of it.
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

// The product is rounded down, not to the nearest: 16800 * 1.31 / 10 is 2200.8 and gives 2200.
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
  EXPECT_EQ(make_entry("1650", MnpFlag('Y'), "Zmodem", "John Smith", "14400").text,
            "1650 YZmodem      John Smith                      14400");
  // Each text here is longer than its column and loses its end, so the following columns keep
  // their places.
  const Entry cut =
      make_entry("123456", MnpFlag(), "Ymodem-G Batch", std::string(40, 'c'), "123456");
  EXPECT_EQ(cut.text, "12345 Ymodem-G Bat" + std::string(32, 'c') + "12345");
  EXPECT_EQ(cut.text.size(), 55u);
  EXPECT_EQ(make_entry("", MnpFlag(), "", "", "").text, Entry::blank().text);
}

TEST(DownloadCandidate, RateAboveTheCapIsBlanked) {
  Call call;
  call.caller_name = "Greg Williams";
  call.connect_speed = 14400;
  call.speed_text = "14400";
  call.mnp_flag = MnpFlag('Y');

  // A rate equal to the cap passes, since only a higher one is blanked: 14400 * 1.31 / 10 gives
  // 1886.
  const Candidate at_cap = download_candidate("18:05 [DL] A.ZIP (1 bytes) via Zmodem (CPS = 1886)",
                                              call, kDefaultFactor);
  EXPECT_EQ(at_cap.entry.text, "1886 YZmodem      Greg Williams                   14400");
  EXPECT_EQ(at_cap.rate, 1886);

  const Candidate above_cap = download_candidate(
      "18:05 [DL] A.ZIP (1 bytes) via Zmodem (CPS = 1887)", call, kDefaultFactor);
  EXPECT_EQ(above_cap.entry.text, "     YZmodem      Greg Williams                   14400");
  EXPECT_EQ(above_cap.rate, 0);

  const Candidate no_number =
      download_candidate("18:05 [DL] A.ZIP via Zmodem (CPS = fast)", call, kDefaultFactor);
  // Text that holds no number reads as 0, which is under the cap, so the column keeps the text.
  EXPECT_EQ(no_number.entry.text.substr(0, 5), "fast ");
  EXPECT_EQ(no_number.rate, 0);
}

TEST(DownloadCandidate, LocalCallsAdmitNoRate) {
  Call call;
  call.caller_name = "Sysop";
  call.speed_text = "0";
  const Candidate local =
      download_candidate("21:30 [DL] A.ZIP via Zmodem (CPS = 9000)", call, kDefaultFactor);
  EXPECT_EQ(local.rate, 0);
  // Five blank rate columns and the blank of a flag that was never set.
  EXPECT_EQ(local.entry.text.substr(0, 6), "      ");
}

}  // namespace
}  // namespace fm
