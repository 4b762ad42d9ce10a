#include "web_text.h"

#include "bbs/conversions.h"
#include "console/cp437.h"
#include "text/control_codes.h"
#include "text/text_ops.h"

namespace fm {
namespace {

constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kDelete = 127;

// The length of the UTF-8 sequence that a lead byte begins, 0 for no lead byte.
std::size_t sequence_length(unsigned char lead) {
  constexpr unsigned char kTwo = 0xC2;
  constexpr unsigned char kThree = 0xE0;
  constexpr unsigned char kFour = 0xF0;
  constexpr unsigned char kBeyond = 0xF5;
  if (lead < kTwo || lead >= kBeyond) {
    return 0;
  }
  return lead < kThree ? 2 : lead < kFour ? 3 : 4;
}

bool is_continuation(unsigned char code) {
  constexpr unsigned char kMask = 0xC0;
  constexpr unsigned char kContinuation = 0x80;
  return (code & kMask) == kContinuation;
}

// Whether the bytes are UTF-8 with at least one character beyond ASCII. Overlong
// three- and four-byte forms and surrogates are not told apart: text that has
// them was hardly written in code page 437 either.
bool is_utf8_beyond_ascii(std::string_view text) {
  bool beyond = false;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead <= kDelete) {
      ++at;
      continue;
    }
    const std::size_t length = sequence_length(lead);
    if (length == 0 || at + length > text.size()) {
      return false;
    }
    for (std::size_t next = at + 1; next < at + length; ++next) {
      if (!is_continuation(static_cast<unsigned char>(text[next]))) {
        return false;
      }
    }
    beyond = true;
    at += length;
  }
  return beyond;
}

}  // namespace

std::string configured_utf8(std::string_view text) {
  if (!is_utf8_beyond_ascii(text)) {
    return leaderboard_utf8(text);
  }
  std::string shown;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    shown += code < kFirstPrintable || code == kDelete ? '?' : c;
  }
  return shown;
}

std::string leaderboard_utf8(std::string_view text) {
  constexpr unsigned char kDelete = 127;
  std::string shown;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (is_control_code(code)) {
      shown += '?';
    } else if (code > kDelete) {
      shown += cp437_glyph(code);
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string figure_text(float value) {
  return trim_left(number_text(value));
}

}  // namespace fm
