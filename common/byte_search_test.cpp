/*
 * Tests the three searches through their common header, so the same expectations hold for
 * whichever implementation is linked. Lengths run from 0 to 40 with the telling byte at each
 * position, which covers texts too short for a wide read, positions on both sides of each 8- and
 * 16-byte boundary, and leftovers at the end.
 */
#include "byte_search.h"

#include <gtest/gtest.h>

#include <string>

namespace fm {
namespace {

TEST(FindControlCode, FindsTheFirstCodeBelow32AtAnyOffset) {
  for (std::size_t length = 0; length <= 40; ++length) {
    // Code 128 is negative where char is signed, so a search that compares without the cast to
    // unsigned would take this filler for control codes.
    const std::string shown(length, '\x80');
    EXPECT_EQ(find_control_code(shown), length) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (char code : {'\0', '\x1f', '\x07'}) {
        std::string text = shown;
        text[at] = code;
        // A second control code two bytes on shows that the first one is reported, not just some
        // match.
        if (at + 2 < length) {
          text[at + 2] = '\x01';
        }
        EXPECT_EQ(find_control_code(text), at) << length << " " << at;
      }
    }
  }
  // A blank is code 32, the lowest that is no control code, so all 5 bytes pass.
  EXPECT_EQ(find_control_code(" !~\x7f\xff"), 5U);
}

TEST(ScanToControlCode, StopsAtAControlCodeAndJudgesOnlyTheBytesBefore) {
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string printable(length, '~');
    const ControlCodeScan whole = scan_to_control_code(printable);
    EXPECT_EQ(whole.control_code, length);
    EXPECT_TRUE(whole.printable_ascii_before) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (char above : {'\x7f', '\x80', '\xff'}) {
        std::string text = printable;
        text[at] = above;
        const ControlCodeScan scan = scan_to_control_code(text);
        EXPECT_EQ(scan.control_code, length) << length << " " << at;
        EXPECT_FALSE(scan.printable_ascii_before) << length << " " << at;
      }
      for (char control : {'\x1f', '\0'}) {
        std::string text = printable;
        text[at] = control;
        if (at + 1 < length) {
          text[at + 1] = '\x80';  // after the control code: not judged
        }
        const ControlCodeScan scan = scan_to_control_code(text);
        EXPECT_EQ(scan.control_code, at) << length << " " << at;
        EXPECT_TRUE(scan.printable_ascii_before) << length << " " << at;
      }
    }
  }
  // The code 128 is the eighth byte and the control code the ninth, so a search by words of eight
  // has to carry its verdict from the first word into the next.
  EXPECT_FALSE(scan_to_control_code("abcdefg\x80\x01").printable_ascii_before);
  // Twenty bytes, so both word and sixteen-byte searches have a rest to judge; blank and "~" are
  // the two ends of the printable range.
  EXPECT_TRUE(scan_to_control_code(" !09AZaz}~ !09AZaz}~").printable_ascii_before);
}

TEST(LengthWithoutTrailingBlanks, CutsBlanksAndCodeZeroFromTheEnd) {
  for (std::size_t length = 0; length <= 40; ++length) {
    // shown is the expected length: the last visible byte stands at shown - 1, and 0 means the
    // text is blank throughout.
    for (std::size_t shown = 0; shown <= length; ++shown) {
      // Codes that differ from a blank or 0 only in their high bit show too.
      for (char last_shown : {'x', '\xA0', '\x80'}) {
        std::string text(length, ' ');
        if (shown > 0) {
          text[shown - 1] = last_shown;
        }
        // Leaves a blank at index shown and a code 0 behind it, so the tail mixes both and no step
        // may expect blanks alone.
        if (shown + 1 < length) {
          text[shown + 1] = '\0';
        }
        EXPECT_EQ(length_without_trailing_blanks(text), shown) << length << " " << shown;
      }
    }
  }
}

}  // namespace
}  // namespace fm
