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

constexpr std::size_t kReportWidth = 78;
constexpr std::size_t kListTextColumn = 13;
constexpr char kLineFeed = '\n';
constexpr char kCursorUp = 30;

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

}  // namespace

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
