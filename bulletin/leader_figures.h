#pragma once

// What the bulletin shows of one leader: the fields read from its entry, the values
// of its speed class, fixed at the class's first shown leader, and the figures that
// follow from them (efficiency, rate bar, rate label).

#include <string>

#include "bbs/leaderboard_file.h"

namespace fm {

// Longest rate bar written: a corrupt entry may carry an absurd rate, and no line
// of ours may grow beyond the longest text the system keeps.
inline constexpr int kMaxBarLength = 32767;

// Width of a full-scale rate bar, in characters.
inline constexpr int kFullScaleBar = 70;

// The fields of an entry that the listing shows.
struct Leader {
  float rate = 0;         // the value of the entry, as stored
  std::string caller;     // columns 19-50, trailing blanks removed
  std::string protocol;   // columns 7-18, trailing blanks removed
  bool with_mnp = false;  // column 6 is exactly "Y"

  static Leader from_entry(const Entry& entry);
  // Only entries with a rate above 0 are shown.
  bool is_shown() const { return rate > 0; }
};

// The measures of a speed class: of the speed the configuration gives it, else
// taken from its first shown leader.
struct ClassScale {
  float heading_speed =
      0;  // the class's speed, or the leading value of the entry's last five characters
  float nominal_rate = 0;     // floor(heading speed / 10)
  float full_scale_rate = 0;  // nominal rate x MNP factor

  // Bars end here at the longest: at full scale for a class of a configured
  // speed, whose admitted rates reach it and whose lines must fit the screen.
  int longest_bar = kMaxBarLength;

  static ClassScale of_speed(float heading_speed, float mnp_factor);
  // A class headed by the speed CLASSES gives it.
  static ClassScale of_configured_speed(float speed, float mnp_factor);
  static ClassScale from_first_leader(const Entry& entry, float mnp_factor);
  // Bars need a positive nominal and full-scale rate: a heading speed below 10 or
  // an MNP factor of 0 or less leaves every bar of the class empty.
  bool has_bar_scale() const { return nominal_rate > 0 && full_scale_rate > 0; }
};

// The figures of one leader measured against its class.
struct LeaderFigures {
  float efficiency = 0;  // percent of the nominal rate, cut down to a whole number
  int bar_length = 0;
  int nominal_length = 0;  // where the bar passes the nominal rate

  static LeaderFigures measure(float rate, const ClassScale& scale);
  // Characters of the bar up to the nominal rate, and beyond it.
  int nominal_part_length() const;
  int excess_part_length() const;
};

// How a rate label fits a rate of five digits, which only a line faster than 16800
// carries.
enum class RateLabelFit {
  kLastFourDigits,  // as the leaderboard's own classes show it: '6501 cps '
  kFiveDigits,      // whole, the blank after "cps" given up: '16501 cps'
};

// The rate right-aligned in four positions and " cps "; of a longer number only
// the last four characters stay: ' 230 cps ', '1650 cps '. A five-digit rate is
// shown as fit says; the label is always nine characters.
std::string rate_label(float rate, RateLabelFit fit = RateLabelFit::kLastFourDigits);

}  // namespace fm
