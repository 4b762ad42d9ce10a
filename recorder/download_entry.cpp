#include "download_entry.h"

#include "conversions.h"
#include "text_ops.h"

namespace fm {
namespace {

constexpr std::size_t kRateWidth = 5;
constexpr std::size_t kProtocolWidth = 12;
constexpr std::size_t kCallerWidth = 32;
constexpr std::size_t kSpeedWidth = 5;

// The text after a marker and the one character that follows it; with no marker
// in the line, the same offset counts from the line's start.
std::string text_after(std::string_view line, std::string_view marker) {
  return middle_part(line, search_position(line, marker) + marker.size() + 1);
}

}  // namespace

std::string protocol_name(std::string_view download_line) {
  const std::string text = text_after(download_line, ") via");
  const std::size_t bracket = search_position(text, "(");
  if (bracket == 0) {
    return text;
  }
  // The character in front of "(" is the blank that ends the name.
  return bracket <= 2 ? std::string() : left_part(text, bracket - 2);
}

std::string rate_text(std::string_view download_line) {
  const std::string text = text_after(download_line, "CPS =");
  const std::size_t bracket = search_position(text, ")");
  return bracket == 0 ? text : left_part(text, bracket - 1);
}

std::int32_t plausibility_cap(float connect_speed, float mnp_factor) {
  return floor_whole(static_cast<double>(connect_speed) * static_cast<double>(mnp_factor) / 10);
}

Entry make_entry(std::string_view rate_text, MnpFlag mnp_flag, std::string_view protocol,
                 std::string_view caller_name, std::string_view speed_text) {
  return Entry{fit_to_width(rate_text, kRateWidth) + mnp_flag.entry_column() +
               fit_to_width(protocol, kProtocolWidth) + fit_to_width(caller_name, kCallerWidth) +
               fit_to_width(speed_text, kSpeedWidth)};
}

Candidate download_candidate(std::string_view download_line, const Call& call, float mnp_factor) {
  std::string rate = rate_text(download_line);
  float value = to_stored(leading_value(rate));
  if (static_cast<double>(value) > plausibility_cap(call.connect_speed, mnp_factor)) {
    rate.clear();
    value = 0;
  }
  return Candidate{make_entry(rate, call.mnp_flag, protocol_name(download_line), call.caller_name,
                              call.speed_text),
                   value};
}

}  // namespace fm
