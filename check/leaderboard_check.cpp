#include "leaderboard_check.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "bbs/config.h"
#include "bbs/conversions.h"
#include "bbs/leaderboard_file.h"
#include "bbs/logged_call.h"
#include "bbs/plausibility_cap.h"
#include "text/counted.h"
#include "text/text_ops.h"

namespace fm {
namespace {

constexpr std::string_view kRecordEnd = "\r\n";
constexpr std::size_t kShownRecords = 8;

std::string field(const Entry& entry, std::size_t column, std::size_t width) {
  return trim_right(middle_part(entry.text, column, width));
}

// '1930 cps by Greg Williams, Zmodem with MNP'
std::string entry_description(const Entry& entry) {
  using namespace entry_field;
  // Any character but "Y", a blank included, is told as without MNP.
  const bool mnp = middle_part(entry.text, kFlagColumn, 1) == "Y";
  return shown_number(to_stored(entry.value())) + " cps by " +
         shown(field(entry, kCallerColumn, kCallerWidth)) + ", " +
         shown(field(entry, kProtocolColumn, kProtocolWidth)) +
         (mnp ? " with MNP" : " without MNP");
}

std::string class_name(SpeedClass speed_class, const SpeedClasses& classes) {
  if (speed_class.number() == kSpeedClassCount) {
    return "300 and all other speeds";
  }
  const std::optional<double> speed = classes.speed_number(speed_class);
  return speed ? shown_number(to_stored(*speed))
               : "class " + std::to_string(speed_class.number()) + " (no " +
                     std::string(key_name(ConfigKey::kClasses)) + " speed)";
}

// The speed field of an entry: columns 51 to 55.
std::string kept_speed(const Entry& entry) {
  return middle_part(entry.text, entry_field::kCallerColumn + entry_field::kCallerWidth);
}

// The speed the cap of an entry is worked out from: the speed the classes give its
// class, and in a class without one (that of all other speeds, which holds 4800
// beside 300) the speed the entry was recorded at.
float cap_speed(const Entry& entry, SpeedClass speed_class, const SpeedClasses& classes) {
  if (const std::optional<float> configured = classes.configured_speed(speed_class)) {
    return *configured;
  }
  const std::optional<double> named = classes.speed_number(speed_class);
  if (speed_class.number() == kSpeedClassCount || !named) {
    const std::string speed = kept_speed(entry);
    // A local call's "0" is a speed too: its cap is 0.
    if (!speed.empty() && is_ascii_digit(speed.front())) {
      return to_stored(leading_value(speed));
    }
  }
  return to_stored(named.value_or(0));
}

// The class a call recorded with this speed field is filed in by the classes: a
// configured speed's field is its speed text cut to the field's width.
SpeedClass class_of_kept_speed(std::string_view kept, const SpeedClasses& classes) {
  if (!classes.configured()) {
    return SpeedClass::for_speed_text(kept);
  }
  for (int number = 1; number < kSpeedClassCount; ++number) {
    const std::optional<float> speed = classes.configured_speed(SpeedClass(number));
    if (speed && left_part(speed_text(*speed), entry_field::kSpeedWidth) == kept) {
      return SpeedClass(number);
    }
  }
  return SpeedClass(kSpeedClassCount);
}

// Entries that stand in a class their speed is no longer filed in: recorded
// under other classes, before CLASSES was set or changed.
void check_misfiled(const AllEntries& board, const SpeedClasses& classes, const std::string& label,
                    CheckReport& report) {
  std::vector<std::string> misfiled;
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    const SpeedClass speed_class(number);
    for (int slot = 1; slot <= kClassSlots; ++slot) {
      const Entry& entry =
          board[static_cast<std::size_t>(number - 1)][static_cast<std::size_t>(slot - 1)];
      // Only a leader is shown, and so only a leader's class matters.
      if (!(entry.value() > 0)) {
        continue;
      }
      const std::string kept = trim_right(kept_speed(entry));
      const SpeedClass belongs = class_of_kept_speed(kept, classes);
      if (belongs != speed_class) {
        misfiled.push_back("record " + std::to_string(speed_class.record_number(slot)) + " (" +
                           class_name(speed_class, classes) + ") recorded at " + shown(kept) +
                           ", which belongs in " + class_name(belongs, classes));
      }
    }
  }
  if (misfiled.empty()) {
    return;
  }
  std::string list;
  for (std::size_t index = 0; index < misfiled.size() && index < kShownRecords; ++index) {
    list += (index == 0 ? "" : "; ") + misfiled[index];
  }
  if (misfiled.size() > kShownRecords) {
    list += "; and " + std::to_string(misfiled.size() - kShownRecords) + " more";
  }
  report.problem(label, list + ": recorded under other classes, before " +
                            std::string(key_name(ConfigKey::kClasses)) +
                            " was set or changed; rebuild the leaderboard from the logs: move "
                            "FASTMOVE.DAT away and run FASTMOVE NODE for each node");
}

void check_size(std::uint64_t size, const std::string& label, CheckReport& report) {
  if (size < kFileLength) {
    report.problem(label, std::to_string(size) +
                              " bytes, short of the 3420 of 60 records: what "
                              "is missing reads as empty entries, and FASTMOVE writes back only "
                              "the class of each call; move it away and rebuild it with FASTMOVE "
                              "NODE for each node");
  } else if (size > kFileLength) {
    report.problem(label, std::to_string(size - kFileLength) +
                              " bytes beyond the 60 records (3420 bytes), which no program reads; "
                              "it is no leaderboard of these programs, or was edited");
  }
}

void check_record_ends(std::string_view bytes, const std::string& label, CheckReport& report) {
  std::vector<int> faulty;
  for (int record = 1; record <= kRecordCount; ++record) {
    const std::size_t end = static_cast<std::size_t>(record) * kRecordLength;
    // A record that the file cuts off or lacks is left to check_size: with 1710 bytes, records 1
    // to 30 are tested and 31 to 60 skipped.
    if (end <= bytes.size() &&
        bytes.substr(end - kRecordEnd.size(), kRecordEnd.size()) != kRecordEnd) {
      faulty.push_back(record);
    }
  }
  if (faulty.empty()) {
    return;
  }
  std::string list;
  for (std::size_t index = 0; index < faulty.size() && index < kShownRecords; ++index) {
    list += (index == 0 ? "" : ", ") + std::to_string(faulty[index]);
  }
  // With 11 faulty records the text names the first eight and ends in " and 3 more".
  if (faulty.size() > kShownRecords) {
    list += " and " + std::to_string(faulty.size() - kShownRecords) + " more";
  }
  report.problem(label, (faulty.size() == 1 ? "record " : "records ") + list +
                            " do not end in CR LF: the file was edited, or is no leaderboard; "
                            "the programs read each field from its place all the same");
}

void check_class(const ClassEntries& entries, SpeedClass speed_class, float mnp_factor,
                 float mnp_extra, const SpeedClasses& classes, const std::string& label,
                 CheckReport& report) {
  int leaders = 0;
  for (const Entry& entry : entries) {
    leaders += entry.value() > 0 ? 1 : 0;
  }
  const std::string name = class_name(speed_class, classes);
  if (leaders == 0) {
    report.note(label, name + ": no leader");
    return;
  }
  const Entry& first = *std::find_if(entries.begin(), entries.end(),
                                     [](const Entry& entry) { return entry.value() > 0; });
  report.note(label, name + ": " +
                         counted(static_cast<std::uint64_t>(leaders), "leader", "leaders") +
                         ", at the top " + entry_description(first));
  for (int slot = 1; slot <= kClassSlots; ++slot) {
    const Entry& entry = entries[static_cast<std::size_t>(slot - 1)];
    const double value = entry.value();
    const std::int32_t cap = plausibility_cap(cap_speed(entry, speed_class, classes), mnp_factor);
    if (value > 0 && value > cap) {
      report.problem(label, "record " + std::to_string(speed_class.record_number(slot)) + " (" +
                                name + ", place " + std::to_string(slot) +
                                "): " + entry_description(entry) + ", is above today's cap of " +
                                std::to_string(cap) + " cps (MNPEXTRA " + shown_number(mnp_extra) +
                                "): FASTMOVE would not admit it now; raise MNPEXTRA, or blank "
                                "the record");
    }
  }
}

}  // namespace

void check_leaderboard(std::string_view bytes, std::uint64_t size, float mnp_factor,
                       float mnp_extra, const SpeedClasses& classes, const std::string& label,
                       CheckReport& report) {
  check_size(size, label, report);
  check_record_ends(bytes, label, report);
  AllEntries board;
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    const SpeedClass speed_class(number);
    const std::size_t offset =
        static_cast<std::size_t>(speed_class.record_number(1) - 1) * kRecordLength;
    board[static_cast<std::size_t>(number - 1)] =
        entries_from_bytes(offset < bytes.size() ? bytes.substr(offset) : std::string_view());
    check_class(board[static_cast<std::size_t>(number - 1)], speed_class, mnp_factor, mnp_extra,
                classes, label, report);
  }
  check_misfiled(board, classes, label, report);
}

}  // namespace fm
