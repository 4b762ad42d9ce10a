#include "log_check.h"

#include <algorithm>

#include "bbs/call_block.h"
#include "bbs/caller_name.h"
#include "text/counted.h"
#include "text/text_ops.h"

namespace fm {
namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;

std::string line_ends(const LogSummary& summary) {
  if (summary.cr_lf_ends + summary.lf_ends + summary.cr_ends == 0) {
    return "no line end";
  }
  if (summary.lf_ends == 0 && summary.cr_ends == 0) {
    return "CR LF line ends";
  }
  std::string text;
  const auto add = [&text](std::uint64_t count, std::string_view one, std::string_view many) {
    if (count > 0) {
      text += (text.empty() ? "" : ", ") + counted(count, one, many);
    }
  };
  add(summary.cr_lf_ends, "CR LF line end", "CR LF line ends");
  add(summary.lf_ends, "LF alone", "LFs alone");
  add(summary.cr_ends, "CR alone", "CRs alone");
  return text;
}

}  // namespace

// The bytes between two CRs are taken as a run, so that a log of gigabytes is
// read at the speed of the search for its CRs; the CRs and the byte after each
// are taken one by one.
void LogScan::feed(std::string_view bytes) {
  summary_.bytes += bytes.size();
  while (!bytes.empty()) {
    if (after_cr_) {
      take(bytes.front());
      bytes.remove_prefix(1);
      continue;
    }
    const std::size_t cr = bytes.find(kCarriageReturn);
    take_run(bytes.substr(0, cr));
    if (cr == std::string_view::npos) {
      return;
    }
    take(kCarriageReturn);
    bytes.remove_prefix(cr + 1);
  }
}

// Bytes without a CR, none of them right after a CR: part of the line.
void LogScan::take_run(std::string_view run) {
  // A LF inside a line is rare, so it is searched for rather than counted byte by byte.
  for (std::size_t lf = run.find(kLineFeed); lf != std::string_view::npos;
       lf = run.find(kLineFeed, lf + 1)) {
    ++summary_.lf_ends;
  }
  line_.append(run.substr(0, kMaxTextLength - std::min(line_.size(), kMaxTextLength)));
}

void LogScan::take(char byte) {
  if (after_cr_ && byte != kCarriageReturn) {
    // The reader drops the first byte after a CR, which should be its LF.
    after_cr_ = false;
    ++(byte == kLineFeed ? summary_.cr_lf_ends : summary_.cr_ends);
    return;
  }
  // A CR right after a CR shows that the earlier one had no LF; it also ends an empty line.
  if (byte == kCarriageReturn) {
    if (after_cr_) {
      ++summary_.cr_ends;
    }
    end_line();
    after_cr_ = true;
    return;
  }
  if (byte == kLineFeed) {
    ++summary_.lf_ends;
  }
  // The limit bounds memory, as a log without a CR is one single line; bytes past it are still
  // counted in the summary.
  if (line_.size() < kMaxTextLength) {
    line_ += byte;
  }
}

void LogScan::end_line() {
  if (is_separator_line(line_)) {
    ++summary_.blocks;
    expecting_header_ = true;
  } else if (first_line_) {
    // Reading back to the start of the log, the recorder drops its first line as
    // it drops a separator line.
    expecting_header_ = true;
  } else if (expecting_header_) {
    expecting_header_ = false;
    const std::optional<std::string_view> name = logged_caller_name(line_);
    summary_.newest_block_is_call = name.has_value();
    if (name) {
      ++summary_.calls;
      // Only the newest caller is named: the name is cased once, at the end.
      newest_header_.swap(line_);
    }
  }
  first_line_ = false;
  line_.clear();
}

LogSummary LogScan::finish() {
  if (after_cr_) {
    ++summary_.cr_ends;
    after_cr_ = false;
  }
  if (summary_.bytes > 0) {
    end_line();
  }
  if (expecting_header_) {
    summary_.newest_block_is_call = false;
  }
  if (const std::optional<std::string_view> name = logged_caller_name(newest_header_)) {
    summary_.newest_caller = name_casing(*name);
  }
  return summary_;
}

LogSummary scan_log(std::string_view bytes) {
  LogScan scan;
  scan.feed(bytes);
  return scan.finish();
}

void describe_log(const LogSummary& summary, const std::string& label, const std::string& described,
                  CheckReport& report) {
  std::string text =
      described + ", " + counted(summary.bytes, "byte", "bytes") + ", " + line_ends(summary) +
      ", " +
      counted(summary.blocks, "block behind a separator line", "blocks behind separator lines") +
      ", " + counted(summary.calls, "caller's call", "callers' calls");
  if (summary.newest_caller) {
    text += ", the newest by " + shown(*summary.newest_caller);
  }
  report.note(label, text);
  const bool lf_only = summary.cr_lf_ends + summary.cr_ends == 0 && summary.lf_ends > 0;
  if (lf_only) {
    report.problem(label,
                   "its lines end in LF alone: FASTMOVE ends a line only at a CR, reads the "
                   "whole log as one line and finds no call; the BBS must write CR LF line ends "
                   "(convert this log with unix2dos or the like)");
    return;
  }
  if (summary.lf_ends > 0) {
    report.note(label, counted(summary.lf_ends, "line ends", "lines end") +
                           " in LF alone; FASTMOVE reads each as part of the line before it");
  }
  if (summary.blocks == 0 && summary.bytes > 0) {
    report.note(label, "no separator line (\"" + std::string(kSeparatorMark) +
                           "\"): FASTMOVE takes all of it but the first line as one call block");
  } else if (!summary.newest_block_is_call && summary.bytes > 0) {
    report.note(label,
                "the newest block is no caller's call (its first line holds no \" [\" from "
                "column 7 on): FASTMOVE after a call records nothing now");
  }
}

}  // namespace fm
