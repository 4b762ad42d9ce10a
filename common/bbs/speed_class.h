#pragma once

// The six speed classes of the leaderboard, numbered 1 to 6, ten slots each.

#include <array>
#include <optional>
#include <string_view>

namespace fm {

inline constexpr int kSpeedClassCount = 6;
inline constexpr int kClassSlots = 10;

class SpeedClass {
 public:
  // number must be 1 to 6.
  explicit constexpr SpeedClass(int number) : number_(number) {}
  constexpr int number() const { return number_; }
  // Record number of a slot (1 to 10): 10 x (class - 1) + slot.
  constexpr int record_number(int slot) const { return kClassSlots * (number_ - 1) + slot; }
  friend constexpr bool operator==(SpeedClass, SpeedClass) = default;

  // The speed number that names the class in SHOWBAUD: 16800 ... 1200, and 300 for
  // the class of all other speeds.
  double speed_number() const;

  // The class a recorder files a call under, chosen by its speed text alone.
  static SpeedClass for_speed_text(std::string_view speed_text);
  // The class a SHOWBAUD speed number names exactly, if any (300 names class 6).
  static std::optional<SpeedClass> named_by(double speed_number);

 private:
  int number_;
};

// One flag per speed class: which classes the bulletin shows.
class ClassSelection {
 public:
  static ClassSelection all();
  static ClassSelection none();
  void select(SpeedClass speed_class) { flags_[speed_class.number() - 1] = true; }
  bool contains(SpeedClass speed_class) const { return flags_[speed_class.number() - 1]; }
  friend bool operator==(const ClassSelection&, const ClassSelection&) = default;

 private:
  std::array<bool, kSpeedClassCount> flags_{};
};

}  // namespace fm
