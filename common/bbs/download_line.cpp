// Taking a download line of the activity log apart.

#include "bbs/download_line.h"

#include "bbs/conversions.h"
#include "text/text_ops.h"

namespace fm {
namespace {

// The text after a marker and the one character that follows it; with no marker
// in the line, the same offset counts from the line's start.
std::string_view text_after(std::string_view line, std::string_view marker) {
  const std::size_t from = search_position(line, marker) + marker.size() + 1;
  return from > line.size() ? std::string_view() : line.substr(from - 1);
}

}  // namespace

std::string_view protocol_name(std::string_view download_line) {
  const std::string_view text = text_after(download_line, ") via");
  const std::size_t bracket = search_position(text, "(");
  if (bracket == 0) {
    return text;
  }
  // The character in front of "(" is the blank that ends the name.
  return bracket <= 2 ? std::string_view() : text.substr(0, bracket - 2);
}

std::string_view rate_text(std::string_view download_line) {
  const std::string_view text = text_after(download_line, "CPS =");
  const std::size_t bracket = search_position(text, ")");
  return bracket == 0 ? text : text.substr(0, bracket - 1);
}

float rate_value(std::string_view rate_text) {
  return to_stored(leading_value(rate_text));
}

}  // namespace fm
