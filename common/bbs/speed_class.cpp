// Which speed class a call or a SHOWBAUD speed number belongs to.

#include "bbs/speed_class.h"

#include <algorithm>
#include <string_view>

#include "bbs/conversions.h"
#include "text/text_ops.h"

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

// The leaderboard's own classes file a call at 19200 with the fastest class.
constexpr float kFastestSpeedClass = 16800;
constexpr float kSpeedFiledAsFastest = 19200;

// A configured speed is written in at most this many digits, so that it reads back
// as a whole number a 32-bit float holds close enough to compare with a logged one.
constexpr std::size_t kMostSpeedDigits = 9;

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

double SpeedClass::speed_number() const {
  return kClassNames[static_cast<std::size_t>(number_ - 1)].speed_number;
}

namespace {

// One item of a CLASSES list: digits with blanks around them.
std::optional<float> listed_speed(std::string_view item) {
  const std::string digits = trim_left(trim_right(item));
  if (digits.empty() || digits.size() > kMostSpeedDigits ||
      !std::all_of(digits.begin(), digits.end(), is_ascii_digit)) {
    return std::nullopt;
  }
  const float speed = to_stored(leading_value(digits));
  if (!(speed > 0)) {
    return std::nullopt;
  }
  return speed;
}

}  // namespace

std::optional<SpeedClasses> SpeedClasses::from_list(std::string_view list) {
  SpeedClasses classes;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::optional<float> speed = listed_speed(list.substr(0, comma));
    const auto listed = classes.speeds();
    if (!speed || classes.count_ == kNamedClassCount ||
        std::find(listed.begin(), listed.end(), *speed) != listed.end()) {
      return std::nullopt;
    }
    classes.speeds_[classes.count_++] = *speed;
    if (comma == std::string_view::npos) {
      return classes;
    }
    list.remove_prefix(comma + 1);
  }
}

float SpeedClasses::filed_speed(float logged_speed) const {
  if (!configured() && logged_speed == kSpeedFiledAsFastest) {
    return kFastestSpeedClass;
  }
  return logged_speed;
}

SpeedClass SpeedClasses::class_of(float filed_speed, std::string_view speed_text) const {
  if (!configured()) {
    return SpeedClass::for_speed_text(speed_text);
  }
  const auto listed = speeds();
  const auto found = std::find(listed.begin(), listed.end(), filed_speed);
  return SpeedClass(found == listed.end() ? kOtherSpeedsClass
                                          : static_cast<int>(found - listed.begin()) + 1);
}

std::optional<float> SpeedClasses::configured_speed(SpeedClass speed_class) const {
  const auto index = static_cast<std::size_t>(speed_class.number() - 1);
  if (index >= count_) {
    return std::nullopt;
  }
  return speeds_[index];
}

std::optional<double> SpeedClasses::speed_number(SpeedClass speed_class) const {
  if (!configured() || speed_class.number() == kOtherSpeedsClass) {
    return speed_class.speed_number();
  }
  if (const std::optional<float> speed = configured_speed(speed_class)) {
    return static_cast<double>(*speed);
  }
  return std::nullopt;
}

std::optional<SpeedClass> SpeedClasses::named_by(double speed_number) const {
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    if (this->speed_number(SpeedClass(number)) == speed_number) {
      return SpeedClass(number);
    }
  }
  return std::nullopt;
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
