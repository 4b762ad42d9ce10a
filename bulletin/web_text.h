#pragma once

// Leaderboard text for the web forms of the bulletin: the caller's own code page
// 437 bytes in UTF-8, with every control byte shown as "?" as the display file
// shows it.

#include <string>
#include <string_view>

namespace fm {

std::string leaderboard_utf8(std::string_view text);

// A figure as the listing prints it, without the sign position: "1650", "2.5".
std::string figure_text(float value);

}  // namespace fm
