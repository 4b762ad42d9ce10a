#pragma once

// What a look at the home directory found: one finding a line, each saying where
// ("HOMEPATH", "FASTMOVE.CFG:12", "Activity.003") and what, and whether it is a
// problem. Texts from the files are shown so that no byte of them acts on a
// terminal.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fm {

struct Finding {
  std::string where;
  std::string text;
  bool problem = false;
  friend bool operator==(const Finding&, const Finding&) = default;
};

class CheckReport {
 public:
  // What is as it should be, or is only worth knowing.
  void note(std::string where, std::string text);
  // What keeps a program from doing what the sysop means, with what to do about it.
  void problem(std::string where, std::string text);

  const std::vector<Finding>& findings() const { return findings_; }
  std::size_t problem_count() const;
  // 0 when nothing is wrong, 1 when something is.
  int exit_status() const { return problem_count() == 0 ? 0 : 1; }

 private:
  std::vector<Finding> findings_;
};

// "No problems found", or "2 problems found: HOMEPATH, FASTMOVE.CFG:12".
std::string summary_line(const CheckReport& report);
// Every finding as "where: text", one a line, then the summary line.
std::string report_text(const CheckReport& report);

// A text from a file with control codes and bytes above 126 written as \xNN (a
// tab as \t, a line feed as \n) and cut after its first line feed or 60
// characters, in double quotes.
std::string in_quotes(std::string_view text);
// The same without quotes and without cutting.
std::string shown(std::string_view text);
// A number as number_text writes it, without the sign position of a positive one.
std::string shown_number(float x);

}  // namespace fm
