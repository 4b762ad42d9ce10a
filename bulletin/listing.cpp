#include "listing.h"

#include <optional>

namespace fm {
namespace {

// The leaders of one class from slot 1 down; the class's measures come from its
// configured speed, else from the first of them.
ListedClass list_class(SpeedClass speed_class, const ClassEntries& entries, int slots,
                       float mnp_factor, std::optional<float> configured_speed) {
  ListedClass listed{speed_class, ClassScale{}, {}};
  for (int slot = 0; slot < slots; ++slot) {
    const Entry& entry = entries[static_cast<std::size_t>(slot)];
    Leader leader = Leader::from_entry(entry);
    if (!leader.is_shown()) {
      continue;
    }
    if (listed.leaders.empty()) {
      listed.scale = configured_speed
                         ? ClassScale::of_configured_speed(*configured_speed, mnp_factor)
                         : ClassScale::from_first_leader(entry, mnp_factor);
    }
    const LeaderFigures figures = LeaderFigures::measure(leader.rate, listed.scale);
    const int rank = static_cast<int>(listed.leaders.size()) + 1;
    listed.leaders.push_back(ListedLeader{rank, std::move(leader), figures});
  }
  return listed;
}

}  // namespace

int examined_slots(float slot_limit) {
  int slots = 0;
  // Counting up avoids converting the limit to int: -3 gives 0, and 1e9 stops at kClassSlots.
  while (slots < kClassSlots && static_cast<float>(slots + 1) <= slot_limit) {
    ++slots;
  }
  return slots;
}

Listing build_listing(const AllEntries& entries, const Options& options) {
  Listing listing{
      options.mnp_factor, options.slot_limit, options.classes, options.speed_classes, {},
      options.bbs_name};
  const int slots = examined_slots(options.slot_limit);
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    const SpeedClass speed_class(number);
    if (!options.classes.contains(speed_class)) {
      continue;
    }
    ListedClass listed =
        list_class(speed_class, entries[static_cast<std::size_t>(number - 1)], slots,
                   options.mnp_factor, options.speed_classes.configured_speed(speed_class));
    if (!listed.leaders.empty()) {
      listing.classes.push_back(std::move(listed));
    }
  }
  return listing;
}

}  // namespace fm
