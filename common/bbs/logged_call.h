#pragma once

// What a caller's call block of the activity log tells: who called, how fast the
// line was, whether MNP was in use, and the download lines.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/call_block.h"
#include "bbs/caller_name.h"
#include "bbs/number_texts.h"
#include "bbs/speed_class.h"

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
  // As the classes file it (the leaderboard's own take 19200 as 16800); 0 for a
  // local call.
  float connect_speed = 0;
  std::string speed_text;  // the connect speed's digits, "0" for a local call
  MnpFlag mnp_flag;
  std::vector<std::string> downloads;  // newest first
  SpeedClass speed_class = SpeedClass(kSpeedClassCount);
};

// The connect speed of a header line as the log gives it: the number after the
// first " at ", or from column 3 without one; 0 for "Local".
float logged_connect_speed(std::string_view header_line);
// The connect speed of a header line as the classes file it.
float connect_speed(std::string_view header_line, const SpeedClasses& classes);
// The number text without its sign position: 16800 gives '16800'.
std::string speed_text(float connect_speed);

// A caller's call block has "[" in its header line and a caller name; any other
// block gives nullopt.
std::optional<Call> parse_call(CallBlock block, const SpeedClasses& classes);
// The same into call, whose storage is reused: false for a block that is no
// caller's. The block and the call trade their download tables; the speed's text
// comes from number_texts.
bool parse_call(CallBlock& block, Call& call, const SpeedClasses& classes,
                NumberTexts& number_texts);

}  // namespace fm
