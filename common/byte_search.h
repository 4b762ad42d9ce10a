#pragma once

// Byte tests that the console's hot loops need and the standard library lacks.
// They look at eight bytes at a time.

#include <cstddef>
#include <string_view>

namespace fm {

// Index of the first byte with a code below 32 (a control code); text.size() when none.
std::size_t find_control_code(std::string_view text);

// Whether every byte of text is printable ASCII, 32 to 126.
bool is_printable_ascii(std::string_view text);

// The length of text without its trailing bytes that are blank or code 0.
std::size_t length_without_trailing_blanks(std::string_view text);

}  // namespace fm
