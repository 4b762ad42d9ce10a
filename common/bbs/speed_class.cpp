// Which speed class a call or a SHOWBAUD speed number belongs to.

#include "bbs/speed_class.h"

#include <string_view>

namespace fm {
namespace {

// The classes in order; the last one also takes every speed not named here.
struct ClassName {
  std::string_view speed_text;
  double speed_number;
};

constexpr std::array<ClassName, kSpeedClassCount> kClassNames{{
    {"16800", 16800},
    {"14400", 14400},
    {"9600", 9600},
    {"2400", 2400},
    {"1200", 1200},
    {"", 300},  // no speed text selects the last class by name: it takes all others
}};

constexpr int kOtherSpeedsClass = kSpeedClassCount;

// Speed texts are a few characters: compared in place, as a library call for each
// class name would cost more than the comparison.
bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t index = 0; index < a.size(); ++index) {
    if (a[index] != b[index]) {
      return false;
    }
  }
  return true;
}

}  // namespace

SpeedClass SpeedClass::for_speed_text(std::string_view speed_text) {
  for (int number = 1; number < kOtherSpeedsClass; ++number) {
    if (same_text(kClassNames[number - 1].speed_text, speed_text)) {
      return SpeedClass(number);
    }
  }
  return SpeedClass(kOtherSpeedsClass);
}

std::optional<SpeedClass> SpeedClass::named_by(double speed_number) {
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    if (kClassNames[number - 1].speed_number == speed_number) {
      return SpeedClass(number);
    }
  }
  return std::nullopt;
}

double SpeedClass::speed_number() const {
  return kClassNames[static_cast<std::size_t>(number_ - 1)].speed_number;
}

ClassSelection ClassSelection::all() {
  ClassSelection selection;
  selection.flags_.fill(true);
  return selection;
}

ClassSelection ClassSelection::none() {
  return ClassSelection();
}

}  // namespace fm
