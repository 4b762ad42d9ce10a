#include "text_ops.h"

#include <algorithm>

namespace fm {

namespace {

constexpr char kBlank = ' ';

std::string ascii_mapped(std::string_view s, char from_first, char from_last, int shift) {
  std::string out(s);
  for (char& c : out) {
    if (c >= from_first && c <= from_last) {
      c = static_cast<char>(c + shift);
    }
  }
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

// The first character is found with the library's byte search and the rest compared
// in place: the texts searched are short, and a call per candidate would cost more.
std::size_t search_position(std::string_view s, std::string_view t) {
  if (s.empty() || t.size() > s.size()) {
    return 0;
  }
  if (t.empty()) {
    return 1;
  }
  const std::size_t last_start = s.size() - t.size();
  for (std::size_t at = s.find(t.front()); at != std::string_view::npos && at <= last_start;
       at = s.find(t.front(), at + 1)) {
    std::size_t matched = 1;
    while (matched < t.size() && s[at + matched] == t[matched]) {
      ++matched;
    }
    if (matched == t.size()) {
      return at + 1;
    }
  }
  return 0;
}

std::string trim_left(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlank);
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string trim_right(std::string_view s) {
  const std::size_t last = s.find_last_not_of(kBlank);
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

// Only the ASCII letters change: the bytes above 127 are code page 437 characters
// that the C locale's toupper would not know.
std::string upper_case(std::string_view s) {
  return ascii_mapped(s, 'a', 'z', 'A' - 'a');
}

std::string lower_case(std::string_view s) {
  return ascii_mapped(s, 'A', 'Z', 'a' - 'A');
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

}  // namespace fm
