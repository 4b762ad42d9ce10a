#include "leader_figures.h"

#include <algorithm>
#include <cmath>

#include "bbs/conversions.h"
#include "text/text_ops.h"

namespace fm {
namespace {

using entry_field::kCallerColumn;
using entry_field::kCallerWidth;
using entry_field::kFlagColumn;
using entry_field::kProtocolColumn;
using entry_field::kProtocolWidth;
using entry_field::kSpeedWidth;
constexpr std::size_t kRateLabelWidth = 9;
constexpr double kSpeedPerRate = 10;
constexpr double kPercent = 100;

// A bar length from its exact quotient, kept within 0 and the scale's longest bar.
int bar_characters(double numerator, const ClassScale& scale) {
  if (!scale.has_bar_scale()) {
    return 0;
  }
  const double quotient = numerator * kFullScaleBar / scale.full_scale_rate;
  return std::clamp(floor_whole(quotient), 0, scale.longest_bar);
}

}  // namespace

Leader Leader::from_entry(const Entry& entry) {
  const std::string_view text = entry.text;
  Leader leader;
  leader.rate = to_stored(entry.value());
  leader.caller = trim_right(middle_part(text, kCallerColumn, kCallerWidth));
  leader.protocol = trim_right(middle_part(text, kProtocolColumn, kProtocolWidth));
  leader.with_mnp = middle_part(text, kFlagColumn, 1) == "Y";
  return leader;
}

ClassScale ClassScale::from_first_leader(const Entry& entry, float mnp_factor) {
  return of_speed(to_stored(leading_value(right_part(entry.text, kSpeedWidth))), mnp_factor);
}

ClassScale ClassScale::of_configured_speed(float speed, float mnp_factor) {
  ClassScale scale = of_speed(speed, mnp_factor);
  scale.longest_bar = kFullScaleBar;
  return scale;
}

ClassScale ClassScale::of_speed(float heading_speed, float mnp_factor) {
  ClassScale scale;
  scale.heading_speed = heading_speed;
  scale.nominal_rate = to_stored(std::floor(scale.heading_speed / kSpeedPerRate));
  scale.full_scale_rate =
      to_stored(static_cast<double>(scale.nominal_rate) * static_cast<double>(mnp_factor));
  return scale;
}

// A class without a positive nominal rate has no efficiency to speak of: 0.
LeaderFigures LeaderFigures::measure(float rate, const ClassScale& scale) {
  LeaderFigures figures;
  if (scale.nominal_rate > 0) {
    figures.efficiency = to_stored(std::floor(rate * kPercent / scale.nominal_rate));
  }
  figures.bar_length = bar_characters(rate, scale);
  figures.nominal_length = bar_characters(scale.nominal_rate, scale);
  return figures;
}

int LeaderFigures::nominal_part_length() const {
  // A bar of 37 with the mark at 53 gives 37 and no excess.
  return std::min(bar_length, nominal_length);
}

int LeaderFigures::excess_part_length() const {
  return bar_length - nominal_part_length();
}

std::string rate_label(float rate, RateLabelFit fit) {
  constexpr std::size_t kFiveDigits = 5;
  const std::string digits = middle_part(number_text(rate), 2);
  if (fit == RateLabelFit::kFiveDigits && digits.size() == kFiveDigits) {
    return digits + " cps";
  }
  return right_part(blanks(kRateLabelWidth) + digits + " cps ", kRateLabelWidth);
}

}  // namespace fm
