#include "check_report.h"

#include <algorithm>
#include <array>

#include "bbs/conversions.h"
#include "text/counted.h"
#include "text/text_ops.h"

namespace fm {
namespace {

// Counted in bytes before escaping; as one byte can become four characters, such as \x1B, the
// quoted text can be longer.
constexpr std::size_t kQuotedLength = 60;
// A summary names the places of this many problems, then says how many more.
constexpr std::size_t kSummaryPlaces = 6;

// Printable ASCII passes unchanged except the double quote, which would otherwise seem to end the
// text in in_quotes. Other bytes become two hex digits: 27 gives 27 / 16 = 1 and 27 % 16 = 11, so
// \x1B.
void append_escaped(std::string& out, unsigned char byte) {
  if (byte == '\t') {
    out += "\\t";
  } else if (byte == '\n') {
    out += "\\n";
  } else if (byte == '"') {
    out += "\\\"";
  } else if (byte < 32 || byte > 126) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte / 16];
    out += kDigits[byte % 16];
  } else {
    out += static_cast<char>(byte);
  }
}

}  // namespace

void CheckReport::note(std::string where, std::string text) {
  findings_.push_back(Finding{std::move(where), std::move(text), false});
}

void CheckReport::problem(std::string where, std::string text) {
  findings_.push_back(Finding{std::move(where), std::move(text), true});
}

std::size_t CheckReport::problem_count() const {
  return static_cast<std::size_t>(std::count_if(findings_.begin(), findings_.end(),
                                                [](const Finding& f) { return f.problem; }));
}

std::string summary_line(const CheckReport& report) {
  const std::size_t count = report.problem_count();
  if (count == 0) {
    return "No problems found";
  }
  std::vector<std::string_view> places;
  for (const Finding& finding : report.findings()) {
    if (finding.problem && std::find(places.begin(), places.end(), finding.where) == places.end()) {
      places.push_back(finding.where);
    }
  }
  std::string line = counted(count, "problem", "problems") + " found:";
  for (std::size_t index = 0; index < places.size() && index < kSummaryPlaces; ++index) {
    line += (index == 0 ? " " : ", ") + std::string(places[index]);
  }
  if (places.size() > kSummaryPlaces) {
    line += " and " + counted(places.size() - kSummaryPlaces, "more place", "more places");
  }
  return line;
}

std::string report_text(const CheckReport& report) {
  std::string text;
  for (const Finding& finding : report.findings()) {
    text += finding.where + ": " + finding.text + "\n";
  }
  return text + summary_line(report) + "\n";
}

std::string in_quotes(std::string_view text) {
  const std::size_t line_feed = text.find('\n');
  // Without a line feed, find gives npos, the largest value, so the limit of 60 wins; substr then
  // stops at the end of a shorter text. Text cut at either point gets the dots: "ab", a line feed
  // and "cd" become "ab...".
  const std::size_t length = std::min(line_feed, kQuotedLength);
  std::string out = "\"" + shown(text.substr(0, length));
  if (length < text.size()) {
    out += "...";
  }
  return out + "\"";
}

std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    append_escaped(out, static_cast<unsigned char>(c));
  }
  return out;
}

std::string shown_number(float x) {
  return trim_left(number_text(x));
}

}  // namespace fm
