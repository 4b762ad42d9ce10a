#include "bbs/download_line.h"

#include <gtest/gtest.h>

namespace fm {
namespace {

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

}  // namespace
}  // namespace fm
