#include "web_text.h"

#include "bbs/conversions.h"
#include "console/cp437.h"
#include "text/control_codes.h"
#include "text/text_ops.h"

namespace fm {

std::string leaderboard_utf8(std::string_view text) {
  constexpr unsigned char kDelete = 127;
  std::string shown;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (is_control_code(code)) {
      shown += '?';
    } else if (code > kDelete) {
      shown += cp437_glyph(code);
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string figure_text(float value) {
  return trim_left(number_text(value));
}

}  // namespace fm
