#include "bbs/logged_call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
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
  const SpeedClasses configured = *SpeedClasses::from_list("115200,57600,19200");
  const struct {
    const char* header;
    const char* text;
    float speed;
    float configured_speed;  // as a CLASSES list files it: no 19200 rule
  } cases[] = {
      {"18:02 JOHN SMITH [Node 3] at 14400", "14400", 14400, 14400},
      {"18:02 JOHN SMITH [Node 3] at 19200/ARQ", "16800", 16800, 19200},
      {"18:02 JOHN SMITH [Node 3] at 2400 at 9600", "2400", 2400, 2400},
      {"18:02 SYSOP [Node 3] at Local", "0", 0, 0},
      {"18:02 KATE [Node 3]", "0", 0, 0},  // no " at ": the text from column 3, ':02 KATE ...'
      {"  9600 KATE [1]", "9600", 9600, 9600},
      {"18:02 BIG [1] at 1234567890", "1.234568E+09", 1234567936, 1234567936},
      {"18:02 ANNA [1] at 115200", "115200", 115200, 115200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(connect_speed(c.header, SpeedClasses()), c.speed) << c.header;
    EXPECT_EQ(speed_text(connect_speed(c.header, SpeedClasses())), c.text) << c.header;
    EXPECT_EQ(connect_speed(c.header, configured), c.configured_speed) << c.header;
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
    ASSERT_TRUE(parse_call(block, call, SpeedClasses(), texts));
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
  const std::optional<Call> call = parse_call(block, SpeedClasses());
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
  EXPECT_FALSE(parse_call(event, SpeedClasses()).has_value());

  CallBlock nothing;
  EXPECT_FALSE(parse_call(nothing, SpeedClasses()).has_value());

  CallBlock bracket_without_name_end;
  bracket_without_name_end.header_line = "17:05[Event] nightly maintenance";
  EXPECT_FALSE(parse_call(bracket_without_name_end, SpeedClasses()).has_value());
}

}  // namespace
}  // namespace fm
