#pragma once

// Leaderboard entries and files for the bulletin maker's tests, built column by
// column as the recorder writes them (entry_text, from the BBS file builders).

#include <string>
#include <string_view>

#include "bbs_files.h"

namespace fm::testing {

inline const std::string kBlankEntry(55, ' ');

// The BBS's line end in the display file.
inline constexpr std::string_view kCrLf = "\r\n";

}  // namespace fm::testing
