#include "byte_search.h"

#include <gtest/gtest.h>

#include <string>

namespace fm {
namespace {

TEST(FindControlCode, FindsTheFirstCodeBelow32AtAnyOffset) {
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string shown(length, '\x80');
    EXPECT_EQ(find_control_code(shown), length) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (char code : {'\0', '\x1f', '\x07'}) {
        std::string text = shown;
        text[at] = code;
        if (at + 2 < length) {
          text[at + 2] = '\x01';
        }
        EXPECT_EQ(find_control_code(text), at) << length << " " << at;
      }
    }
  }
  EXPECT_EQ(find_control_code(" !~\x7f\xff"), 5U);
}

TEST(IsPrintableAscii, OneByteOutsideAnywhereIsEnough) {
  for (std::size_t length = 0; length <= 20; ++length) {
    const std::string printable(length, '~');
    EXPECT_TRUE(is_printable_ascii(printable)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (char outside : {'\x1f', '\x7f', '\x80', '\xff', '\0'}) {
        std::string text = printable;
        text[at] = outside;
        EXPECT_FALSE(is_printable_ascii(text)) << length << " " << at;
      }
    }
  }
  EXPECT_TRUE(is_printable_ascii(" !09AZaz}~ !09AZaz}~"));
}

TEST(LengthWithoutTrailingBlanks, CutsBlanksAndCodeZeroFromTheEnd) {
  for (std::size_t length = 0; length <= 20; ++length) {
    for (std::size_t shown = 0; shown <= length; ++shown) {
      std::string text(length, ' ');
      if (shown > 0) {
        text[shown - 1] = 'x';
      }
      if (shown + 1 < length) {
        text[shown + 1] = '\0';
      }
      EXPECT_EQ(length_without_trailing_blanks(text), shown) << length << " " << shown;
    }
  }
}

}  // namespace
}  // namespace fm
