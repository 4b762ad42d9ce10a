#include "json_writer.h"

#include <array>
#include <charconv>
#include <cmath>

#include "web_text.h"

namespace fm {
namespace {

// A string as JSON requires it: quotes, backslashes and control characters escaped.
std::string json_string(std::string_view utf8) {
  constexpr unsigned char kFirstPrintable = 32;
  std::string text = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (static_cast<unsigned char>(c) < kFirstPrintable) {
      constexpr std::string_view kHex = "0123456789abcdef";
      text += "\\u00";
      text += kHex[static_cast<unsigned char>(c) >> 4U];
      text += kHex[static_cast<unsigned char>(c) & 0xFU];
    } else {
      // Bytes from 128 up pass unchanged, so the input must already be UTF-8. The unsigned cast
      // above keeps them out of the control branch where char is signed.
      text += c;
    }
  }
  return text + "\"";
}

// The shortest decimal that reads back as the same 32-bit value; a value that
// JSON cannot hold (an absurd rate read as infinity) is null.
std::string json_number(float value) {
  if (!std::isfinite(value)) {
    return "null";
  }
  std::array<char, 32> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc()) {
    return "null";
  }
  // to_chars writes no terminating zero, so the end pointer sets the length.
  return std::string(digits.data(), end);
}

std::string json_number(int value) {
  return std::to_string(value);
}

// The speed number that names a class; null for a class that a CLASSES list leaves out.
std::string class_speed(SpeedClass speed_class, const SpeedClasses& classes) {
  const std::optional<double> speed = classes.speed_number(speed_class);
  return speed ? json_number(static_cast<float>(*speed)) : "null";
}

std::string class_speeds(const ClassSelection& selection, const SpeedClasses& classes) {
  std::string list;
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    const SpeedClass speed_class(number);
    if (selection.contains(speed_class)) {
      list += (list.empty() ? "" : ", ") + class_speed(speed_class, classes);
    }
  }
  return "[" + list + "]";
}

// The speeds a CLASSES list gives classes 1 to 5, among the options only when one does.
std::string configured_speeds(const Listing& listing) {
  if (!listing.speed_classes.configured()) {
    return "";
  }
  std::string list;
  for (const float speed : listing.speed_classes.speeds()) {
    list += (list.empty() ? "" : ", ") + json_number(speed);
  }
  return ",\n    \"class_speeds\": [" + list + "]";
}

// Bar lengths are characters of the 70-wide scale, split at the nominal rate: a bar of 61 with the
// nominal mark at 53 is written as 53 and 8.
std::string leader_object(const ListedLeader& listed) {
  const Leader& leader = listed.leader;
  const LeaderFigures& figures = listed.figures;
  return "        {\n"
         "          \"rank\": " +
         json_number(listed.rank) +
         ",\n"
         "          \"caller\": " +
         json_string(leaderboard_utf8(leader.caller)) +
         ",\n"
         "          \"protocol\": " +
         json_string(leaderboard_utf8(leader.protocol)) +
         ",\n"
         "          \"mnp\": " +
         (leader.with_mnp ? "true" : "false") +
         ",\n"
         "          \"rate_cps\": " +
         json_number(leader.rate) +
         ",\n"
         "          \"efficiency_percent\": " +
         json_number(figures.efficiency) +
         ",\n"
         "          \"bar\": {\"nominal\": " +
         json_number(figures.nominal_part_length()) +
         ", \"excess\": " + json_number(figures.excess_part_length()) +
         "}\n"
         "        }";
}

std::string class_object(const ListedClass& listed, const SpeedClasses& classes) {
  std::string leaders;
  for (const ListedLeader& leader : listed.leaders) {
    leaders += (leaders.empty() ? "" : ",\n") + leader_object(leader);
  }
  return "    {\n"
         "      \"class\": " +
         json_number(listed.speed_class.number()) +
         ",\n"
         "      \"class_speed\": " +
         class_speed(listed.speed_class, classes) +
         ",\n"
         "      \"heading_speed\": " +
         json_number(listed.scale.heading_speed) +
         ",\n"
         "      \"nominal_rate_cps\": " +
         json_number(listed.scale.nominal_rate) +
         ",\n"
         "      \"full_scale_rate_cps\": " +
         json_number(listed.scale.full_scale_rate) +
         ",\n"
         "      \"leaders\": [\n" +
         leaders +
         "\n"
         "      ]\n"
         "    }";
}

}  // namespace

std::string json_bulletin(const Listing& listing) {
  std::string classes;
  for (const ListedClass& listed : listing.classes) {
    classes += (classes.empty() ? "" : ",\n") + class_object(listed, listing.speed_classes);
  }
  // The name comes only with the key, so that a document without it stays as it was.
  const std::string name =
      listing.bbs_name.empty()
          ? std::string()
          : "  \"bbs_name\": " + json_string(configured_utf8(listing.bbs_name)) + ",\n";
  return "{\n" + name +
         "  \"title\": \"The fastest movers to date are;\",\n"
         "  \"options\": {\n"
         "    \"mnp_factor\": " +
         json_number(listing.mnp_factor) +
         ",\n"
         "    \"slot_limit\": " +
         json_number(listing.slot_limit) +
         ",\n"
         "    \"classes_shown\": " +
         class_speeds(listing.selection, listing.speed_classes) + configured_speeds(listing) +
         "\n"
         "  },\n"
         "  \"classes\": [" +
         (classes.empty() ? "" : "\n" + classes + "\n  ") + "]\n}\n";
}

}  // namespace fm
