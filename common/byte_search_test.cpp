#include "byte_search.h"

#include <gtest/gtest.h>

#include <string>

namespace fm {
namespace {

// Every length up to a few words and every place of the byte looked for, with a
// decoy of the same byte earlier on and bytes above 127 around it.
TEST(FindLastByte, FindsTheLastOccurrenceAtAnyOffset) {
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string none(length, '\xCD');
    EXPECT_EQ(find_last_byte(none, '\r'), std::string::npos) << length;
    for (std::size_t at = 0; at < length; ++at) {
      std::string text = none;
      text[at] = '\r';
      if (at >= 3) {
        text[at - 3] = '\r';
      }
      EXPECT_EQ(find_last_byte(text, '\r'), at) << length << " " << at;
    }
  }
}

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

}  // namespace
}  // namespace fm
