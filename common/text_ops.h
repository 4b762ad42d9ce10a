#pragma once

// The text operations that every part of the system takes its data apart with.
// Texts are byte strings; positions count from 1, counts below 0 never reach these
// functions (callers clamp first).

#include <cstddef>
#include <string>
#include <string_view>

namespace fm {

// The longest text the system keeps; longer lines are cut to this many characters.
inline constexpr std::size_t kMaxTextLength = 32767;

std::string left_part(std::string_view s, std::size_t n);
std::string right_part(std::string_view s, std::size_t n);
// Characters from position p (1-based) on; empty when p lies beyond the end.
std::string middle_part(std::string_view s, std::size_t p);
std::string middle_part(std::string_view s, std::size_t p, std::size_t n);
// Position (1-based) of the first occurrence of t in s; 0 when absent or s is empty;
// 1 when t is empty and s is not.
std::size_t search_position(std::string_view s, std::string_view t);
std::string trim_left(std::string_view s);
std::string trim_right(std::string_view s);
std::string upper_case(std::string_view s);
std::string lower_case(std::string_view s);
std::string blanks(std::size_t n);
std::string repeat_character(std::size_t n, unsigned char code);
// s filled with blanks on the right to exactly n characters, or cut after n.
std::string fit_to_width(std::string_view s, std::size_t n);

}  // namespace fm
