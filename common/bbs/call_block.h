#pragma once

// One call block of the activity log: the lines after a separator line, read
// newest first. Only what the report and the merge need is kept, so a block of
// any size costs bounded memory.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/reverse_line_reader.h"
#include "run/result.h"

namespace fm {

// The most download lines a block keeps; older ones beyond it are passed over.
inline constexpr std::size_t kMaxDownloads = 200;

struct CallBlock {
  // Lines of the block, the line that ended the reading not counted.
  std::uint64_t line_count = 0;
  // The oldest line of the block; empty when the block has no line.
  std::string header_line;
  // The line after the header line; empty when the block has only its header line.
  std::string second_line;
  // Download lines, newest first; the header and second line are scanned too.
  std::vector<std::string> downloads;
};

// A separator line stands in front of every call: "-----" in its first five columns.
inline constexpr std::string_view kSeparatorMark = "-----";
bool is_separator_line(std::string_view line);
// A line that reports a download: it contains both "(CPS " and "[".
bool is_download_line(std::string_view line);

// Gathers a block from lines given newest first. The last line given (the
// separator, or the first line of the log) is not part of the block. A builder
// keeps its storage from block to block, so gathering a log allocates only for a
// line longer than any before it.
class CallBlockBuilder {
 public:
  // Forgets the lines given so far; the next line given is the newest of a block.
  void start_block();
  // Gives a line, copied.
  void add(std::string_view text);
  // Gives a line that the caller keeps in place until the next keep_lines_given,
  // start_block or finish; most lines are passed over, and those are never copied.
  void add_in_place(std::string_view text);
  // Copies the lines given in place that the builder still looks at, before their
  // storage changes.
  void keep_lines_given();
  // The block of the lines given since the start; it may be changed, and is
  // overwritten when the next block is finished.
  CallBlock& finish_block();
  CallBlock finish() &&;

 private:
  void accept_last_given();
  void take_download(std::string_view download);
  std::size_t slot(std::size_t age) const {
    const std::size_t index = last_given_ + age;
    return index >= lines_.size() ? index - lines_.size() : index;
  }
  std::string_view& line(std::size_t age) { return lines_[slot(age)]; }

  // The last line given (age 0, still in doubt), the header line (1) and the second
  // line (2). Accepting a line turns the ring, so no line is copied or swapped. Each
  // views the caller's storage or the kept copy in its slot.
  std::array<std::string_view, 3> lines_;
  std::array<std::string, 3> kept_;
  std::size_t last_given_ = 0;
  bool has_last_given_ = false;
  // Whether the last line given is a download line, found while the line is at hand.
  bool last_given_is_download_ = false;
  // Download lines taken so far; block_.downloads may hold more strings, whose
  // storage the next ones reuse.
  std::size_t download_count_ = 0;
  CallBlock block_;
  // Strings beyond a finished block's downloads, kept with their storage for the
  // downloads of later blocks.
  std::vector<std::string> spare_downloads_;
};

// Reads lines from the log up to and including the next separator line, or up
// to the start of the log, and drops that last line.
Status read_call_block(ReverseLineReader& log, CallBlockBuilder& builder);
Result<CallBlock> read_call_block(ReverseLineReader& log);

}  // namespace fm
