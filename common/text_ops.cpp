#include "text_ops.h"

#include <algorithm>
#include <cstring>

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
  // The min keeps the subtraction from wrapping below zero: 5 characters of "abc" start at 0 and
  // give the whole text.
  return std::string(s.substr(s.size() - std::min(n, s.size())));
}

std::string middle_part(std::string_view s, std::size_t p) {
  return middle_part(s, p, std::string_view::npos);
}

std::string middle_part(std::string_view s, std::size_t p, std::size_t n) {
  // Position 0 is read as 1, so a stray 0 from a caller cannot wrap around.
  const std::size_t start = p == 0 ? 0 : p - 1;
  // substr throws when the start lies past the end, so this test comes first. With "abc", position
  // 3 gives "c" and position 4 gives an empty text.
  if (start >= s.size()) {
    return {};
  }
  return std::string(s.substr(start, n));
}

namespace {

// The needle character whose occurrences are tried: the last one that is not a
// blank, as blanks are by far the commonest bytes of a log line.
std::size_t anchor_index(std::string_view t) {
  const std::size_t last_non_blank = t.find_last_not_of(kBlank);
  return last_non_blank == std::string_view::npos ? t.size() - 1 : last_non_blank;
}

bool matches_at(const char* at, std::string_view t) {
  for (const char c : t) {
    if (*at++ != c) {
      return false;
    }
  }
  return true;
}

// The anchor character is found with the library's byte search and the whole
// needle compared in place: the texts searched are short, and a call per candidate
// would cost more. Anchors are tried from the left, so the first occurrence wins.
// Kept out of line, so that a one-character search pays nothing for it.
[[gnu::noinline]] std::size_t needle_position(std::string_view s, std::string_view t) {
  const std::size_t anchor = anchor_index(t);
  const char* const begin = s.data();
  const char* const last_anchor = begin + (s.size() - t.size()) + anchor;
  for (const char* at = begin + anchor; at <= last_anchor; ++at) {
    const auto count = static_cast<std::size_t>(last_anchor - at) + 1;
    at = static_cast<const char*>(std::memchr(at, t[anchor], count));
    if (at == nullptr) {
      return 0;
    }
    if (matches_at(at - anchor, t)) {
      return static_cast<std::size_t>(at - anchor - begin) + 1;
    }
  }
  return 0;
}

}  // namespace

std::size_t search_position(std::string_view s, std::string_view t) {
  if (s.empty() || t.size() > s.size()) {
    return 0;
  }
  if (t.empty()) {
    return 1;
  }
  if (t.size() == 1) {
    const void* const at = std::memchr(s.data(), t.front(), s.size());
    return at == nullptr ? 0
                         : static_cast<std::size_t>(static_cast<const char*>(at) - s.data()) + 1;
  }
  return needle_position(s, t);
}

std::string trim_left(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlank);
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string trim_right(std::string_view s) {
  // Only spaces count as blank, not tabs. For "ab  " the last other character is at 1, so 2
  // characters are kept.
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
  // After the cut the text has at most n characters, so resize can only add blanks: "ab" at width
  // 4 becomes "ab  ".
  out.resize(n, kBlank);
  return out;
}

}  // namespace fm
