#pragma once

// Leaderboard entries and files for the bulletin maker's tests, built column by
// column as the recorder writes them.

#include <string>
#include <string_view>

namespace fm::testing {

// s filled with blanks or cut to width characters.
inline std::string column(std::string_view s, std::size_t width) {
  std::string text(s.substr(0, width));
  text.resize(width, ' ');
  return text;
}

// Rate 1-5, MNP flag 6, protocol 7-18, caller 19-50, speed 51-55.
inline std::string entry_text(std::string_view rate, std::string_view flag,
                              std::string_view protocol, std::string_view caller,
                              std::string_view speed) {
  return column(rate, 5) + column(flag, 1) + column(protocol, 12) + column(caller, 32) +
         column(speed, 5);
}

inline const std::string kBlankEntry(55, ' ');

// The BBS's line end in the display file.
inline constexpr std::string_view kCrLf = "\r\n";

}  // namespace fm::testing
