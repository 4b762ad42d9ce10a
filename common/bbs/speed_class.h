#pragma once

// The six speed classes of the leaderboard, numbered 1 to 6, ten slots each.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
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

 private:
  int number_;
};

// The classes a configuration may head with connect speeds of its own: 1 to 5. The
// last class keeps every other speed.
inline constexpr std::size_t kNamedClassCount = kSpeedClassCount - 1;

// How calls are filed into the classes, and what names each class: the
// leaderboard's own classes (16800, 14400, 9600, 2400, 1200 by the speed text, a
// call at 19200 filed at 16800), or the connect speeds that the configuration lists
// for classes 1 to 5, each call filed by its connect speed as logged.
class SpeedClasses {
 public:
  // The leaderboard's own classes.
  SpeedClasses() = default;
  // The classes of a list of one to five distinct positive whole numbers, separated
  // by "," with blanks around each allowed; nullopt for any other text.
  static std::optional<SpeedClasses> from_list(std::string_view list);

  bool configured() const { return count_ > 0; }
  // The configured speeds, class 1 first; empty for the leaderboard's own classes.
  std::span<const float> speeds() const { return std::span(speeds_).first(count_); }

  // The speed a call is filed at, and its cap worked out from, given its connect
  // speed as the log gives it.
  float filed_speed(float logged_speed) const;
  // The class of a call filed at this speed, whose speed text is the one given.
  SpeedClass class_of(float filed_speed, std::string_view speed_text) const;
  // The speed the configuration gives the class: none for the leaderboard's own
  // classes, for the class of all other speeds and for classes the list leaves out.
  std::optional<float> configured_speed(SpeedClass speed_class) const;
  // The speed number that names the class in SHOWBAUD (300 the class of all other
  // speeds); none for a class that the configured list leaves out.
  std::optional<double> speed_number(SpeedClass speed_class) const;
  // The class a SHOWBAUD speed number names exactly, if any.
  std::optional<SpeedClass> named_by(double speed_number) const;

  friend bool operator==(const SpeedClasses&, const SpeedClasses&) = default;

 private:
  std::array<float, kNamedClassCount> speeds_{};
  std::size_t count_ = 0;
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
