#include "bbs/number_texts.h"

#include <bit>

#include "bbs/conversions.h"

namespace fm {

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

}  // namespace fm
