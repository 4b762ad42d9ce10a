#include "call.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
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

// The numbers of a download list, made once: every call's list and its re-print
// take them, and a block keeps at most kMaxDownloads downloads.
using CountTexts = std::array<std::string, kMaxDownloads + 1>;

const CountTexts& download_list_numbers() {
  static const CountTexts kNumbers = [] {
    CountTexts numbers;
    for (std::size_t n = 0; n < numbers.size(); ++n) {
      numbers[n] = list_number(n);
    }
    return numbers;
  }();
  return kNumbers;
}

void append_downloads(LineWriter& line, std::size_t count, NumberTexts& number_texts) {
  line += " with";
  line += number_texts.text_of(static_cast<float>(count));
  line += count == 1 ? " Download" : " Downloads";
  line += " to Check.";
}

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

float connect_speed(std::string_view header_line) {
  const std::size_t at = search_position(header_line, " at ");
  const std::size_t from = at > 0 ? at + 3 : kSpeedFallbackColumn;
  const float speed = to_stored(leading_value(from_column(header_line, from)));
  return speed == kSpeedFiledAsFastest ? kFastestSpeedClass : speed;
}

std::string speed_text(float connect_speed) {
  std::string text;
  assign_speed_text(number_text(connect_speed), text);
  return text;
}

const std::string& NumberTexts::text_of(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  for (const Known& known : known_) {
    if (known.value_bits == bits) {
      return known.text;
    }
  }
  if (known_.size() < kKept) {
    known_.push_back(Known{bits, number_text(value)});
    return known_.back().text;
  }
  Known& replaced = known_[next_replaced_];
  next_replaced_ = (next_replaced_ + 1) % kKept;
  replaced.value_bits = bits;
  replaced.text = number_text(value);
  return replaced.text;
}

std::optional<Call> parse_call(CallBlock block) {
  Call call;
  NumberTexts number_texts;
  if (!parse_call(block, call, number_texts)) {
    return std::nullopt;
  }
  return call;
}

// A name ends at a " [", so a header line with a name always holds a "[".
bool parse_call(CallBlock& block, Call& call, NumberTexts& number_texts) {
  const std::optional<std::string_view> name = logged_caller_name(block.header_line);
  if (!name) {
    return false;
  }
  name_casing(*name, call.caller_name);
  call.connect_speed = connect_speed(block.header_line);
  assign_speed_text(number_texts.text_of(call.connect_speed), call.speed_text);
  call.mnp_flag = MnpFlag::from_second_line(block.second_line);
  call.downloads.swap(block.downloads);
  return true;
}

namespace {

// Written in place, so that a report costs no allocation.
void write_report_line(const Call& call, RecorderMode mode, NumberTexts& number_texts,
                       std::span<char, kReportWidth> out) {
  LineWriter line(out);
  if (mode == RecorderMode::kAfterCall) {
    line += "Last ";
  }
  line += "Caller was ";
  line += call.caller_name;
  append_connection(line, call);
  append_downloads(line, call.downloads.size(), number_texts);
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
  NumberTexts number_texts;
  write_report_line(call, mode, number_texts,
                    std::span<char, kReportWidth>(line.data(), kReportWidth));
  return line;
}

std::string list_number(std::size_t number) {
  return picture_format("##)", static_cast<double>(number));
}

// The number is a picture's output, so only the text after it is fitted.
void write_download_list_line(Console& console, std::size_t number, std::string_view download) {
  const CountTexts& numbers = download_list_numbers();
  console.write_unfitted(number < numbers.size() ? numbers[number] : list_number(number));
  console.write_line(from_column(download, kListTextColumn));
}

void print_call_report(Console& console, const Call& call, RecorderMode mode,
                       NumberTexts& number_texts) {
  std::array<char, kReportWidth> line;
  write_report_line(call, mode, number_texts, line);
  console.write_line(std::string_view(line.data(), line.size()));
  if (mode == RecorderMode::kAfterCall) {
    console.write(std::string_view(&kLineFeed, 1));
    console.end_line();
  }
  console.set_colour(palette::kLightGrey, palette::kBlack);
  for (std::size_t i = 0; i < call.downloads.size(); ++i) {
    write_download_list_line(console, i + 1, call.downloads[i]);
  }
  move_up_over_list(console, call.downloads.size() + 1);
}

}  // namespace fm
