#pragma once

// The stop messages and the banners of both programs.

#include <string_view>

#include "console/console.h"
#include "run/result.h"

namespace fm {

// The versions the programs' banners show, their own since their first releases;
// the package's version (--version) is another number.
inline constexpr std::string_view kRecorderBannerVersion = "1.7";
inline constexpr std::string_view kBulletinBannerVersion = "1.4";

Stop node_not_set_stop();
Stop recorder_config_missing_stop(std::string_view home);
Stop bulletin_config_missing_stop(std::string_view home);
Stop activity_log_missing_stop(std::string_view node);
Stop leaderboard_missing_stop(std::string_view home);

// Line feed, message, bell when asked, line feed, end of line; in the colour in force.
void show_stop(Console& console, const Stop& stop);
// Colour 15 on 0, line feed, blank, code 254 and the recorder's banner text.
void show_recorder_closing_banner(Console& console);
// Colour 7 on 0, clear screen, code 254 and the bulletin maker's banner text.
void show_bulletin_opening_banner(Console& console);

}  // namespace fm
