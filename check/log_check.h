#pragma once

// What an activity log holds as the recorder reads it: its line ends, its call
// blocks and its newest caller. A log whose lines end in LF alone is one line to
// the recorder, which then finds no call at all and says nothing about it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check_report.h"

namespace fm {

struct LogSummary {
  std::uint64_t bytes = 0;
  std::uint64_t cr_lf_ends = 0;
  std::uint64_t lf_ends = 0;  // a LF that no CR stands before: part of a line to the recorder
  std::uint64_t cr_ends = 0;  // a CR without a LF after it: the next line loses a character
  std::uint64_t blocks = 0;   // separator lines, each in front of a block
  std::uint64_t calls = 0;    // blocks whose header line names a caller
  std::optional<std::string> newest_caller;  // as the recorder's report names the caller
  bool newest_block_is_call = false;         // what the recorder takes after a call
  friend bool operator==(const LogSummary&, const LogSummary&) = default;
};

// Reads a log from its start in pieces of any size, splitting it into the lines
// that the recorder's reverse reading gives: a line ends at a CR, and the byte
// after a CR is the LF that belongs to it; the first line of the log is never a
// block's header.
class LogScan {
 public:
  void feed(std::string_view bytes);
  LogSummary finish();

 private:
  void take(char byte);
  void take_run(std::string_view run);
  void end_line();

  LogSummary summary_;
  std::string line_;
  std::string newest_header_;  // the header line of the newest caller's call
  bool first_line_ = true;
  bool after_cr_ = false;
  bool expecting_header_ = false;
};

LogSummary scan_log(std::string_view bytes);

// The findings for a scanned log: label names it ("Activity.003"), described is how
// it was found ("/srv/bbs/Activity.003, the log of node 003").
void describe_log(const LogSummary& summary, const std::string& label, const std::string& described,
                  CheckReport& report);

}  // namespace fm
