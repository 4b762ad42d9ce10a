#include "call.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "conversions.h"
#include "text_ops.h"

namespace fm {
namespace {

// Where the connect speed is read from when the header holds no " at ".
constexpr std::size_t kSpeedFallbackColumn = 3;
// The flag stands this many columns after the "M" of "MNP", or in this column.
constexpr std::size_t kFlagOffset = 4;
constexpr std::size_t kFlagFallbackColumn = 4;

constexpr float kFastestSpeedClass = 16800;
constexpr float kSpeedFiledAsFastest = 19200;

constexpr std::size_t kReportWidth = 78;
constexpr std::size_t kListTextColumn = 13;
constexpr char kLineFeed = '\n';
constexpr char kCursorUp = 30;

// From column on (counted from 1); empty when the line ends before it.
std::string_view from_column(std::string_view line, std::size_t column) {
  return line.substr(std::min(line.size(), column - 1));
}

// Pieces put one after another on a line of fixed width; what goes past its end is cut.
class LineWriter {
 public:
  explicit LineWriter(std::span<char> line) : line_(line) {}
  LineWriter& operator+=(std::string_view piece) {
    const std::size_t count = std::min(piece.size(), line_.size() - used_);
    std::copy_n(piece.begin(), count, line_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += count;
    return *this;
  }
  // Blanks over the rest of the line.
  void pad() { std::fill(line_.begin() + static_cast<std::ptrdiff_t>(used_), line_.end(), ' '); }

 private:
  std::span<char> line_;
  std::size_t used_ = 0;
};

void append_connection(LineWriter& line, const Call& call) {
  if (call.speed_text == "0") {
    line += " on Locally";
  } else {
    line += " at ";
    line += call.speed_text;
  }
  if (call.mnp_flag.is_yes()) {
    line += "MNP";
  }
}

void append_downloads(LineWriter& line, std::size_t count) {
  line += " with";
  const auto count_number = static_cast<float>(count);
  if (count < 10) {
    const std::array<char, 2> text = {' ', static_cast<char>('0' + count)};
    line += std::string_view(text.data(), text.size());
  } else if (ShortNumberText text; short_number_text(count_number, text)) {
    line += text.view();
  } else {
    line += number_text(count_number);
  }
  line += count == 1 ? " Download" : " Downloads";
  line += " to Check.";
}

// speed_text written over text, whose storage is reused.
void assign_speed_text(float connect_speed, std::string& text) {
  if (ShortNumberText number; short_number_text(connect_speed, number)) {
    text.assign(number.view().substr(1));
  } else {
    text = number_text(connect_speed).substr(1);
  }
}

// "##)" for the numbers that take at most kListNumberSize characters, written into
// out: two digit positions, or "%" and the digits of a wider number. 0 for a
// number of a million or more, whose text picture_format writes.
constexpr std::size_t kListNumberSize = 8;
std::size_t write_list_number(std::size_t number, std::span<char, kListNumberSize> out) {
  constexpr std::size_t kTwoDigits = 100;
  constexpr std::size_t kSixDigits = 1000000;
  if (number < kTwoDigits) {
    out[0] = number >= 10 ? static_cast<char>('0' + number / 10) : ' ';
    out[1] = static_cast<char>('0' + number % 10);
    out[2] = ')';
    return 3;
  }
  if (number >= kSixDigits) {
    return 0;
  }
  std::size_t size = 1;
  for (std::size_t power = kSixDigits / 10; power >= 1; power /= 10) {
    if (number >= power) {
      out[size++] = static_cast<char>('0' + number / power % 10);
    }
  }
  out[0] = '%';
  out[size++] = ')';
  return size;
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

float connect_speed(std::string_view header_line) {
  const std::size_t at = search_position(header_line, " at ");
  const std::size_t from = at > 0 ? at + 3 : kSpeedFallbackColumn;
  const float speed = to_stored(leading_value(from_column(header_line, from)));
  return speed == kSpeedFiledAsFastest ? kFastestSpeedClass : speed;
}

std::string speed_text(float connect_speed) {
  std::string text;
  assign_speed_text(connect_speed, text);
  return text;
}

std::optional<Call> parse_call(CallBlock block) {
  Call call;
  if (!parse_call(block, call)) {
    return std::nullopt;
  }
  return call;
}

// A name ends at a " [", so a header line with a name always holds a "[".
bool parse_call(CallBlock& block, Call& call) {
  const std::optional<std::string_view> name = logged_caller_name(block.header_line);
  if (!name) {
    return false;
  }
  name_casing(*name, call.caller_name);
  call.connect_speed = connect_speed(block.header_line);
  assign_speed_text(call.connect_speed, call.speed_text);
  call.mnp_flag = MnpFlag::from_second_line(block.second_line);
  call.downloads.swap(block.downloads);
  return true;
}

namespace {

// Written in place, so that a report costs no allocation.
void write_report_line(const Call& call, std::size_t download_count, RecorderMode mode,
                       std::span<char, kReportWidth> out) {
  LineWriter line(out);
  if (mode == RecorderMode::kAfterCall) {
    line += "Last ";
  }
  line += "Caller was ";
  line += call.caller_name;
  append_connection(line, call);
  append_downloads(line, download_count);
  line.pad();
}

// One cursor-up code a row; a list of at most the downloads a block keeps takes
// no string.
void move_up_over_list(Console& console, std::size_t rows) {
  std::array<char, kMaxDownloads + 1> codes;
  if (rows > codes.size()) {
    console.write_line(std::string(rows, kCursorUp));
    return;
  }
  std::fill_n(codes.begin(), rows, kCursorUp);
  console.write_line(std::string_view(codes.data(), rows));
}

}  // namespace

std::string report_line(const Call& call, RecorderMode mode) {
  std::string line(kReportWidth, ' ');
  write_report_line(call, call.downloads.size(), mode,
                    std::span<char, kReportWidth>(line.data(), kReportWidth));
  return line;
}

std::string list_number(std::size_t number) {
  std::array<char, kListNumberSize> text;
  const std::size_t size = write_list_number(number, text);
  if (size == 0) {
    return picture_format("##)", static_cast<double>(number));
  }
  return std::string(text.data(), size);
}

// From column 1, a text that fits after the number is never moved to a new row, so
// number and text go to the screen as one piece.
void write_download_list_line(Console& console, std::size_t number, std::string_view download) {
  static_assert(kScreenColumns >= kListNumberSize);
  // The number is written where the line begins; only a number of a million or
  // more takes a string.
  std::array<char, kScreenColumns> line;
  std::string wide_number;
  std::string_view number_text(
      line.data(),
      write_list_number(number, std::span<char, kListNumberSize>(line.data(), kListNumberSize)));
  if (number_text.empty()) {
    wide_number = list_number(number);
    number_text = wide_number;
  }
  const std::string_view text = from_column(download, kListTextColumn);
  const auto columns = static_cast<std::size_t>(kScreenColumns);
  if (console.column() != 1 || number_text.size() + text.size() > columns) {
    console.write_unfitted(number_text);
    console.write_line(text);
    return;
  }
  if (!wide_number.empty()) {
    std::copy(wide_number.begin(), wide_number.end(), line.begin());
  }
  const auto line_end = std::copy(text.begin(), text.end(),
                                  line.begin() + static_cast<std::ptrdiff_t>(number_text.size()));
  console.write_line(
      std::string_view(line.data(), static_cast<std::size_t>(line_end - line.begin())));
}

std::vector<std::string_view> download_lines(const Call& call) {
  return std::vector<std::string_view>(call.downloads.begin(), call.downloads.end());
}

void print_call_report(Console& console, const Call& call, RecorderMode mode) {
  print_call_report(console, call, download_lines(call), mode);
}

void print_call_report(Console& console, const Call& call, DownloadLines downloads,
                       RecorderMode mode) {
  std::array<char, kReportWidth> line;
  write_report_line(call, downloads.size(), mode, line);
  console.write_line(std::string_view(line.data(), line.size()));
  if (mode == RecorderMode::kAfterCall) {
    console.write(std::string_view(&kLineFeed, 1));
    console.end_line();
  }
  console.set_colour(palette::kLightGrey, palette::kBlack);
  for (std::size_t i = 0; i < downloads.size(); ++i) {
    write_download_list_line(console, i + 1, downloads[i]);
  }
  move_up_over_list(console, downloads.size() + 1);
}

}  // namespace fm
