#pragma once

// The number texts that a walk of the log writes again and again (connect
// speeds, download counts), each made once: a log names few distinct speeds and
// counts, and making a number's text costs more than the rest of reading a call.
// The texts kept are bounded; the oldest is made again when it comes back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fm {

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

}  // namespace fm
