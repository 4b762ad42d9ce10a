#pragma once

// The fields of a download line of the activity log that the leaderboard keeps.

#include <string_view>

namespace fm {

// The text after ") via" up to the character in front of the next "(":
// ') via Zmodem (' gives 'Zmodem'. Without a "(" the whole remaining text. A part
// of the line.
std::string_view protocol_name(std::string_view download_line);
// The text after "CPS =" and one more character up to the next ")": 'CPS = 1650)'
// gives '1650'. Without a ")" the whole remaining text. A part of the line.
std::string_view rate_text(std::string_view download_line);
// The value of a rate text as the leaderboard stores it: its leading value.
float rate_value(std::string_view rate_text);

}  // namespace fm
