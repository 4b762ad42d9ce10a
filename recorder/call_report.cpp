/*
 * Builds the line that names a caller and prints it with the numbered downloads. The colour
 * changes only after the report line, which therefore keeps the colour already set.
 */
#include "call_report.h"

#include "conversions.h"
#include "text_ops.h"

namespace fm {
namespace {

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

// number_text brings its own leading blank, so " with" has none after it.
std::string downloads_text(std::size_t count) {
  std::string text = " with" + number_text(static_cast<float>(count)) + " Download";
  if (count != 1) {
    text += "s";
  }
  return text + " to Check.";
}

}  // namespace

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
  // One more than the list has lines, because write_line itself ends the line and moves down one.
  // With two downloads on rows 4 and 5 the cursor is on row 6; three up gives row 3, and the line
  // end row 4.
  console.write_line(std::string(call.downloads.size() + 1, kCursorUp));
}

}  // namespace fm
