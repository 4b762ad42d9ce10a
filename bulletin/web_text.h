#pragma once

// Leaderboard text for the web forms of the bulletin: the caller's own code page
// 437 bytes in UTF-8, with every control byte shown as "?" as the display file
// shows it.

#include <string>
#include <string_view>

namespace fm {

std::string leaderboard_utf8(std::string_view text);

// Text of the configuration (the BBS's name) in UTF-8: a sysop on the host writes
// the file in UTF-8, one under DOS in code page 437, so text that is valid UTF-8
// is kept as it is and any other is read as code page 437. Control bytes are "?"
// either way.
std::string configured_utf8(std::string_view text);

// A figure as the listing prints it, without the sign position: "1650", "2.5".
std::string figure_text(float value);

}  // namespace fm
