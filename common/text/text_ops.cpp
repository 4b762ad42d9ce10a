#include "text/text_ops.h"

#include <algorithm>

namespace fm {

namespace {

constexpr char kBlank = ' ';

std::string mapped(std::string_view s, char (*map)(char)) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), map);
  return out;
}

}  // namespace

std::string left_part(std::string_view s, std::size_t n) {
  return std::string(s.substr(0, n));
}

std::string right_part(std::string_view s, std::size_t n) {
  return std::string(s.substr(s.size() - std::min(n, s.size())));
}

std::string middle_part(std::string_view s, std::size_t p) {
  return middle_part(s, p, std::string_view::npos);
}

std::string middle_part(std::string_view s, std::size_t p, std::size_t n) {
  // Position 0 is read as 1, so a stray 0 from a caller cannot wrap around.
  const std::size_t start = p == 0 ? 0 : p - 1;
  if (start >= s.size()) {
    return {};
  }
  return std::string(s.substr(start, n));
}

// A text that holds no character holds no pattern either, not even the empty one.
std::size_t search_position(std::string_view s, std::string_view t) {
  if (s.empty()) {
    return 0;
  }
  const std::size_t at = s.find(t);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string trim_left(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlank);
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string trim_right(std::string_view s) {
  const std::size_t last = s.find_last_not_of(kBlank);
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string upper_case(std::string_view s) {
  return mapped(s, ascii_upper);
}

std::string lower_case(std::string_view s) {
  return mapped(s, ascii_lower);
}

std::string blanks(std::size_t n) {
  return std::string(n, kBlank);
}

std::string repeat_character(std::size_t n, unsigned char code) {
  return std::string(n, static_cast<char>(code));
}

std::string fit_to_width(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, n));
  out.resize(n, kBlank);
  return out;
}

std::string_view from_column(std::string_view s, std::size_t p) {
  return s.substr(std::min(s.size(), p - 1));
}

}  // namespace fm
