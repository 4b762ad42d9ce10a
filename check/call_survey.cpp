// The newest calls of the logs, filed as the recorder files them, set against the
// classes and the cap in force.

#include "call_survey.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "bbs/conversions.h"
#include "bbs/download_line.h"
#include "bbs/leaderboard_file.h"
#include "bbs/logged_call.h"
#include "bbs/plausibility_cap.h"
#include "bbs/reverse_line_reader.h"
#include "text/text_ops.h"

namespace fm {
namespace {

// The characters of a speed that the record's speed field keeps.
constexpr std::size_t kKeptSpeedCharacters = entry_field::kSpeedWidth;
// Beyond this the allowance is no longer a setting but a sign of a broken log.
constexpr double kLargestSensibleExtra = 100000;

std::string count_of(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string speed_name(float speed) {
  return speed == 0 ? std::string("local") : shown_number(speed);
}

std::string class_text(SpeedClass speed_class) {
  return speed_class.number() == kSpeedClassCount
             ? "class " + std::to_string(kSpeedClassCount) + " (all other speeds)"
             : "class " + std::to_string(speed_class.number());
}

// "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t index = 0; index < items.size(); ++index) {
    text += (index == 0 ? "" : index + 1 == items.size() ? " and " : ", ") + items[index];
  }
  return text;
}

// "a; b; c".
std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    text += (text.empty() ? "" : "; ") + item;
  }
  return text;
}

// The MNP factor that a configuration line MNPEXTRA=extra gives, as the programs
// work it out.
float factor_of_extra(int extra) {
  OptionsBuilder builder;
  builder.apply(std::string(key_name(ConfigKey::kMnpExtra)) + "=" + std::to_string(extra));
  return builder.options().mnp_factor;
}

bool admits(float connect_speed, int extra, float rate) {
  return within_cap(rate, plausibility_cap(connect_speed, factor_of_extra(extra)));
}

}  // namespace

std::optional<int> admitting_mnp_extra(float connect_speed, float rate) {
  if (!(connect_speed > 0)) {
    return std::nullopt;
  }
  // factor = extra / 100 + 1.01, and the cap is speed x factor / 10: start just
  // below the exact answer and step to the first whole allowance the rounding admits.
  const double estimate =
      std::floor((static_cast<double>(rate) * 10 / connect_speed - 1.01) * 100) - 1;
  if (!(estimate < kLargestSensibleExtra)) {
    return std::nullopt;
  }
  int extra = static_cast<int>(std::max(estimate, 0.0));
  while (extra > 0 && admits(connect_speed, extra - 1, rate)) {
    --extra;
  }
  while (!admits(connect_speed, extra, rate)) {
    ++extra;
  }
  return extra;
}

void CallSurvey::take(CallBlock& block) {
  const float logged = logged_connect_speed(block.header_line);
  if (!parse_call(block, call_, options_.speed_classes, number_texts_)) {
    return;
  }
  ++calls_;
  SpeedSeen& seen = speeds_[logged];
  ++seen.calls;
  seen.speed_class = call_.speed_class;
  seen.speed_text = call_.speed_text;
  take_downloads(call_);
}

void CallSurvey::take_downloads(const Call& call) {
  const std::int32_t cap = plausibility_cap(call.connect_speed, options_.mnp_factor);
  for (const std::string& download : call.downloads) {
    const float rate = rate_value(rate_text(download));
    if (within_cap(rate, cap)) {
      continue;
    }
    if (!(call.connect_speed > 0)) {
      ++local_downloads_;
      continue;
    }
    ++dropped_.count;
    if (rate > dropped_.highest_rate) {
      dropped_.highest_rate = rate;
      dropped_.speed_of_highest = call.connect_speed;
    }
    const std::optional<int> extra = admitting_mnp_extra(call.connect_speed, rate);
    if (!extra) {
      dropped_.beyond_any_extra = true;
    } else if (!dropped_.admitting_extra || *extra > *dropped_.admitting_extra) {
      dropped_.admitting_extra = extra;
    }
  }
}

void CallSurvey::describe(const std::string& label, CheckReport& report) const {
  if (calls_ == 0) {
    return;
  }
  describe_speeds(label, report);
  describe_shared_class(label, report);
  describe_long_speeds(label, report);
  describe_dropped(label, report);
  suggest_classes(label, report);
}

void CallSurvey::describe_speeds(const std::string& label, CheckReport& report) const {
  std::vector<std::string> items;
  for (auto speed = speeds_.rbegin(); speed != speeds_.rend(); ++speed) {
    items.push_back(speed_name(speed->first) + ": " +
                    count_of(speed->second.calls, "call", "calls") + ", " +
                    class_text(speed->second.speed_class));
  }
  report.note(label,
              "the newest " + count_of(calls_, "caller's call", "callers' calls") +
                  (partly_read_ ? " (of each log its last " +
                                      std::to_string(kSurveyedLogBytes >> 20) + " MiB)"
                                : "") +
                  ", by connect speed and the class FASTMOVE files them in: " + joined(items));
}

std::vector<float> CallSurvey::speeds_sharing_last_class() const {
  std::vector<float> shared;
  for (auto speed = speeds_.rbegin(); speed != speeds_.rend(); ++speed) {
    if (speed->first > 0 && speed->second.speed_class.number() == kSpeedClassCount) {
      shared.push_back(speed->first);
    }
  }
  return shared;
}

void CallSurvey::describe_shared_class(const std::string& label, CheckReport& report) const {
  const std::vector<float> shared = speeds_sharing_last_class();
  if (shared.size() < 2) {
    return;
  }
  std::vector<std::string> names;
  names.reserve(shared.size());
  for (const float speed : shared) {
    names.push_back(shown_number(speed));
  }
  report.problem(label, listed(names) +
                            " share class 6, the class of all other speeds: TopBoard heads it "
                            "and measures its leaders by the speed of its first leader, so the "
                            "others are measured against a speed they did not have; name the "
                            "speeds in " +
                            std::string(key_name(ConfigKey::kClasses)));
}

bool CallSurvey::long_speed_without_class() const {
  return std::any_of(speeds_.begin(), speeds_.end(), [this](const auto& speed) {
    return speed.second.speed_text.size() > kKeptSpeedCharacters &&
           !options_.speed_classes.configured_speed(speed.second.speed_class);
  });
}

void CallSurvey::describe_long_speeds(const std::string& label, CheckReport& report) const {
  for (const auto& [speed, seen] : speeds_) {
    if (seen.speed_text.size() <= kKeptSpeedCharacters) {
      continue;
    }
    const std::string kept = seen.speed_text.substr(0, kKeptSpeedCharacters);
    const std::string text = seen.speed_text + " has more characters than the record's " +
                             std::to_string(kKeptSpeedCharacters) + " and is kept as " +
                             shown(kept);
    if (options_.speed_classes.configured_speed(seen.speed_class)) {
      report.note(label, text + "; its class is headed and measured by the " +
                             std::string(key_name(ConfigKey::kClasses)) + " speed " +
                             seen.speed_text);
    } else {
      std::string fault = text;
      fault += ": a class headed by such a record reads \"at " + kept;
      fault += " baud\" and measures its leaders against a tenth of their speed; name ";
      fault += seen.speed_text + " in " + std::string(key_name(ConfigKey::kClasses));
      report.problem(label, fault);
    }
  }
}

void CallSurvey::describe_dropped(const std::string& label, CheckReport& report) const {
  if (local_downloads_ > 0) {
    report.note(label, count_of(local_downloads_, "download", "downloads") +
                           " of local calls, whose cap is 0: none enters the leaderboard");
  }
  if (dropped_.count == 0) {
    return;
  }
  // The cap is there to drop such downloads, so this is no fault in itself: a
  // compressed text file reads faster than the line; a line that moves data faster
  // than its connect speed (an emulator, a telnet bridge) gets there too.
  std::string text = count_of(dropped_.count, "download is", "downloads are") +
                     " above the cap of connect speed x MNP factor / 10 (MNPEXTRA " +
                     shown_number(mnp_extra_) + ") and enter no class, the fastest " +
                     shown_number(dropped_.highest_rate) + " cps at " +
                     shown_number(dropped_.speed_of_highest);
  if (dropped_.admitting_extra && !dropped_.beyond_any_extra) {
    text += "; " + std::string(key_name(ConfigKey::kMnpExtra)) + "=" +
            std::to_string(*dropped_.admitting_extra) +
            " would admit them all, as a line that moves data faster than its connect speed "
            "(an emulator or a telnet bridge unthrottled) needs";
  }
  report.note(label, text);
}

void CallSurvey::suggest_classes(const std::string& label, CheckReport& report) const {
  if (speeds_sharing_last_class().size() < 2 && !long_speed_without_class()) {
    return;
  }
  // The commonest whole speeds, as many as there are classes to name.
  std::vector<std::pair<std::uint64_t, float>> by_calls;
  for (const auto& [speed, seen] : speeds_) {
    if (speed > 0 && speed == std::floor(speed)) {
      by_calls.emplace_back(seen.calls, speed);
    }
  }
  std::sort(by_calls.begin(), by_calls.end(), std::greater<>());
  by_calls.resize(std::min(by_calls.size(), kNamedClassCount));
  std::vector<float> chosen;
  chosen.reserve(by_calls.size());
  for (const auto& [calls, speed] : by_calls) {
    chosen.push_back(speed);
  }
  std::sort(chosen.begin(), chosen.end(), std::greater<>());
  std::string list;
  for (const float speed : chosen) {
    list += (list.empty() ? "" : ",") + std::to_string(static_cast<std::int64_t>(speed));
  }
  if (!SpeedClasses::from_list(list)) {
    return;
  }
  report.note(label, "a line for these calls: " + std::string(key_name(ConfigKey::kClasses)) + "=" +
                         list +
                         "; then rebuild the leaderboard from the logs (move FASTMOVE.DAT away "
                         "and run FASTMOVE NODE for each node), so that the calls recorded "
                         "before move to their classes");
}

Status survey_log(const std::string& path, CallSurvey& survey) {
  ReverseLineReader log = TRY(ReverseLineReader::open(path));
  const std::uint64_t size = log.read_position();
  const std::uint64_t floor = size > kSurveyedLogBytes ? size - kSurveyedLogBytes : 0;
  // A fetch past the floor ends the reading; the block being read is left out.
  bool past_floor = false;
  log.before_each_fetch([&log, &past_floor, floor]() -> Status {
    if (log.read_position() <= floor && floor > 0) {
      past_floor = true;
      return SysError{"", "past the surveyed end of the log"};
    }
    return ok_status();
  });
  CallBlockBuilder builder;
  while (log.read_position() > 0) {
    const Status read = read_call_block(log, builder);
    if (past_floor) {
      survey.note_partly_read();
      break;
    }
    TRY(read);
    survey.take(builder.finish_block());
  }
  return log.close();
}

}  // namespace fm
