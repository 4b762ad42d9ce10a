#include "call.h"

#include <utility>

#include "conversions.h"
#include "text_ops.h"

namespace fm {
namespace {

constexpr std::size_t kNameColumn = 7;
// Where the connect speed is read from when the header holds no " at ".
constexpr std::size_t kSpeedFallbackColumn = 3;
// The flag stands this many columns after the "M" of "MNP", or in this column.
constexpr std::size_t kFlagOffset = 4;
constexpr std::size_t kFlagFallbackColumn = 4;

constexpr float kFastestSpeedClass = 16800;
constexpr float kSpeedFiledAsFastest = 19200;

char upper(char c) {
  return upper_case(std::string_view(&c, 1)).front();
}

constexpr std::size_t kReportWidth = 78;
constexpr std::size_t kListTextColumn = 13;
constexpr char kLineFeed = '\n';
constexpr char kCursorUp = 30;

std::string connection_text(const Call& call) {
  std::string text = call.speed_text == "0" ? " on Locally" : " at " + call.speed_text;
  if (call.mnp_flag.is_yes()) {
    text += "MNP";
  }
  return text;
}

std::string downloads_text(std::size_t count) {
  std::string text = " with" + number_text(static_cast<float>(count)) + " Download";
  if (count != 1) {
    text += "s";
  }
  return text + " to Check.";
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

std::optional<std::string> caller_name(std::string_view header_line) {
  const std::string from_name_column = middle_part(header_line, kNameColumn);
  const std::size_t end = search_position(from_name_column, " [");
  if (end == 0) {
    return std::nullopt;
  }
  return name_casing(left_part(from_name_column, end - 1));
}

std::string name_casing(std::string_view name) {
  if (name.empty()) {
    return {};
  }
  std::string cased = std::string(1, name.front()) + lower_case(name.substr(1));
  const std::size_t blank = cased.find(' ');
  if (blank == std::string::npos) {
    cased.front() = upper(cased.front());
  } else if (blank + 1 < cased.size()) {
    cased[blank + 1] = upper(cased[blank + 1]);
  }
  return cased;
}

float connect_speed(std::string_view header_line) {
  const std::size_t at = search_position(header_line, " at ");
  const std::size_t from = at > 0 ? at + 3 : kSpeedFallbackColumn;
  const float speed = to_stored(leading_value(middle_part(header_line, from)));
  return speed == kSpeedFiledAsFastest ? kFastestSpeedClass : speed;
}

std::string speed_text(float connect_speed) {
  return number_text(connect_speed).substr(1);
}

std::optional<Call> parse_call(CallBlock block) {
  if (block.header_line.find('[') == std::string::npos) {
    return std::nullopt;
  }
  std::optional<std::string> name = caller_name(block.header_line);
  if (!name) {
    return std::nullopt;
  }
  Call call;
  call.caller_name = std::move(*name);
  call.connect_speed = connect_speed(block.header_line);
  call.speed_text = speed_text(call.connect_speed);
  call.mnp_flag = MnpFlag::from_second_line(block.second_line);
  call.downloads = std::move(block.downloads);
  return call;
}

std::string report_line(const Call& call, RecorderMode mode) {
  std::string line = mode == RecorderMode::kAfterCall ? "Last " : "";
  line += "Caller was " + call.caller_name + connection_text(call) +
          downloads_text(call.downloads.size());
  return fit_to_width(line, kReportWidth);
}

void write_download_list_line(Console& console, std::size_t number, std::string_view download) {
  console.write_unfitted(picture_format("##)", static_cast<double>(number)));
  console.write_line(middle_part(download, kListTextColumn));
}

void print_call_report(Console& console, const Call& call, RecorderMode mode) {
  console.write_line(report_line(call, mode));
  if (mode == RecorderMode::kAfterCall) {
    console.write(std::string(1, kLineFeed));
    console.end_line();
  }
  console.set_colour(palette::kLightGrey, palette::kBlack);
  for (std::size_t i = 0; i < call.downloads.size(); ++i) {
    write_download_list_line(console, i + 1, call.downloads[i]);
  }
  console.write_line(std::string(call.downloads.size() + 1, kCursorUp));
}

}  // namespace fm
