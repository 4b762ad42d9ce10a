#pragma once

// Bytes 0-31 and 127 of data (a caller's name, a log's line, a file's name) never
// reach a screen, a display file or a journal as codes: they are shown as "?".

#include <string>
#include <string_view>

namespace fm {

constexpr bool is_control_code(unsigned char code) {
  constexpr unsigned char kFirstPrintable = 32;
  constexpr unsigned char kDelete = 127;
  return code < kFirstPrintable || code == kDelete;
}

// text with each control code replaced by "?".
std::string controls_shown_as_question_marks(std::string_view text);

}  // namespace fm
