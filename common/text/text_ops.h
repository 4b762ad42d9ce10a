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
// The same as a part of s, with no copy.
std::string_view from_column(std::string_view s, std::size_t p);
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

// The ASCII classes and cases of single bytes. Only the ASCII letters have a case:
// the bytes above 127 are code page 437 characters that the C locale would not know.
constexpr bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_ascii_upper(char c) {
  return c >= 'A' && c <= 'Z';
}
constexpr bool is_ascii_lower(char c) {
  return c >= 'a' && c <= 'z';
}
constexpr bool is_ascii_letter(char c) {
  return is_ascii_upper(c) || is_ascii_lower(c);
}
constexpr char ascii_upper(char c) {
  return is_ascii_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char ascii_lower(char c) {
  return is_ascii_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace fm
