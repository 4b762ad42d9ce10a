#pragma once

// What the recorder takes from a caller's call block (who called, how fast the
// line was, whether MNP was in use, the download lines) and how it reports it: a
// line naming the caller and the connection, then the numbered download list, with
// the cursor left at the start of the list so the leaderboard merge prints over it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/caller_name.h"
#include "call_block.h"
#include "console/console.h"
#include "run/run_context.h"

namespace fm {

// The character that the second line of a call gives after "MNP"; "Y" means error
// correction was in use. Empty when the line ends before it.
class MnpFlag {
 public:
  MnpFlag() = default;
  explicit MnpFlag(char flag) : flag_(flag) {}
  static MnpFlag from_second_line(std::string_view line);

  bool empty() const { return !flag_.has_value(); }
  bool is_yes() const { return flag_ == 'Y'; }
  // As the leaderboard entry stores it: a blank when empty.
  char entry_column() const { return flag_.value_or(' '); }
  friend bool operator==(const MnpFlag&, const MnpFlag&) = default;

 private:
  std::optional<char> flag_;
};

struct Call {
  std::string caller_name;
  float connect_speed = 0;  // 0 for a local call; 19200 already taken as 16800
  std::string speed_text;   // the connect speed's digits, "0" for a local call
  MnpFlag mnp_flag;
  std::vector<std::string> downloads;  // newest first
};

float connect_speed(std::string_view header_line);
// The number text without its sign position: 16800 gives '16800'.
std::string speed_text(float connect_speed);

// The number texts that a walk of the log writes again and again (connect
// speeds, download counts), each made once: a log names few distinct speeds and
// counts, and making a number's text costs more than the rest of reading a call.
// The texts kept are bounded; the oldest is made again when it comes back.
class NumberTexts {
 public:
  // number_text(value), kept until the next call.
  const std::string& text_of(float value);

 private:
  static constexpr std::size_t kKept = 16;
  struct Known {
    std::uint32_t value_bits = 0;  // the float's own bits: every value has its text
    std::string text;
  };
  std::vector<Known> known_;
  std::size_t next_replaced_ = 0;
};

// A caller's call block has "[" in its header line and a caller name; any other
// block gives nullopt.
std::optional<Call> parse_call(CallBlock block);
// The same into call, whose storage is reused: false for a block that is no
// caller's. The block and the call trade their download tables.
bool parse_call(CallBlock& block, Call& call, NumberTexts& number_texts);

// 'Last Caller was John Smith at 14400MNP with 2 Downloads to Check.' padded or cut
// to 78 columns; "Last " only in after-call mode.
std::string report_line(const Call& call, RecorderMode mode);

// A download's number in the list as the picture "##)" shows it: ' 7)', '12)'.
std::string list_number(std::size_t number);

// One line of the download list: its number as "##)", then the line from column 13.
void write_download_list_line(Console& console, std::size_t number, std::string_view download);

// The report line, the download list in colour 7 on 0, and the cursor moved back
// up to the row of the first list line.
void print_call_report(Console& console, const Call& call, RecorderMode mode,
                       NumberTexts& number_texts);

}  // namespace fm
