#pragma once

// Byte tests that the console's hot loops need and the standard library lacks.
// They look at eight bytes at a time.

#include <cstddef>
#include <string_view>

namespace fm {

// Index of the first byte with a code below 32 (a control code); text.size() when none.
std::size_t find_control_code(std::string_view text);

// How text begins: where its first control code is (text.size() when none), and
// whether every byte before it is printable ASCII. One pass finds both.
struct ControlCodeScan {
  std::size_t control_code = 0;
  bool printable_ascii_before = true;
};
ControlCodeScan scan_to_control_code(std::string_view text);

// The length of text without its trailing bytes that are blank or code 0.
std::size_t length_without_trailing_blanks(std::string_view text);

}  // namespace fm
