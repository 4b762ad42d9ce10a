// Taking a caller's call out of its call block.

#include "bbs/logged_call.h"

#include <algorithm>
#include <utility>

#include "bbs/conversions.h"
#include "text/text_ops.h"

namespace fm {
namespace {

// Where the connect speed is read from when the header holds no " at ".
constexpr std::size_t kSpeedFallbackColumn = 3;
// The flag stands this many columns after the "M" of "MNP", or in this column.
constexpr std::size_t kFlagOffset = 4;
constexpr std::size_t kFlagFallbackColumn = 4;

// The speed text is the connect speed's number text without its sign position,
// written over text, whose storage is reused.
void assign_speed_text(std::string_view speed_number_text, std::string& text) {
  text.assign(speed_number_text.substr(1));
}

}  // namespace

MnpFlag MnpFlag::from_second_line(std::string_view line) {
  const std::size_t mnp = search_position(line, "MNP");
  const std::size_t column = mnp > 0 ? mnp + kFlagOffset : kFlagFallbackColumn;
  if (column > line.size()) {
    return MnpFlag();
  }
  return MnpFlag(line[column - 1]);
}

float logged_connect_speed(std::string_view header_line) {
  const std::size_t at = search_position(header_line, " at ");
  const std::size_t from = at > 0 ? at + 3 : kSpeedFallbackColumn;
  return to_stored(leading_value(from_column(header_line, from)));
}

float connect_speed(std::string_view header_line, const SpeedClasses& classes) {
  return classes.filed_speed(logged_connect_speed(header_line));
}

std::string speed_text(float connect_speed) {
  std::string text;
  assign_speed_text(number_text(connect_speed), text);
  return text;
}

std::optional<Call> parse_call(CallBlock block, const SpeedClasses& classes) {
  Call call;
  NumberTexts number_texts;
  if (!parse_call(block, call, classes, number_texts)) {
    return std::nullopt;
  }
  return call;
}

// A name ends at a " [", so a header line with a name always holds a "[".
bool parse_call(CallBlock& block, Call& call, const SpeedClasses& classes,
                NumberTexts& number_texts) {
  const std::optional<std::string_view> name = logged_caller_name(block.header_line);
  if (!name) {
    return false;
  }
  name_casing(*name, call.caller_name);
  call.connect_speed = connect_speed(block.header_line, classes);
  assign_speed_text(number_texts.text_of(call.connect_speed), call.speed_text);
  call.speed_class = classes.class_of(call.connect_speed, call.speed_text);
  call.mnp_flag = MnpFlag::from_second_line(block.second_line);
  call.downloads.swap(block.downloads);
  return true;
}

}  // namespace fm
