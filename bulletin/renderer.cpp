#include "renderer.h"

#include "file_name.h"
#include "file_replace.h"
#include "leader_figures.h"
#include "listing_writer.h"

namespace fm {
namespace {

// The leaders of one class from slot 1 down; the class's measures come from the
// first of them, and a class without one writes nothing at all.
void render_class(const ClassEntries& entries, int slots, float mnp_factor, ListingWriter& writer) {
  ClassScale scale;
  int shown = 0;
  for (int slot = 0; slot < slots; ++slot) {
    const Entry& entry = entries[static_cast<std::size_t>(slot)];
    const Leader leader = Leader::from_entry(entry);
    if (!leader.is_shown()) {
      continue;
    }
    if (shown == 0) {
      scale = ClassScale::from_first_leader(entry, mnp_factor);
      writer.class_heading(scale);
    }
    ++shown;
    writer.leader(leader, LeaderFigures::measure(leader.rate, scale));
  }
  if (shown > 0) {
    writer.class_end();
  }
}

}  // namespace

int examined_slots(float slot_limit) {
  int slots = 0;
  while (slots < kClassSlots && static_cast<float>(slots + 1) <= slot_limit) {
    ++slots;
  }
  return slots;
}

std::string render_listing(const AllEntries& entries, const Options& options, Console& console) {
  ListingWriter writer(console);
  writer.opening();
  const int slots = examined_slots(options.slot_limit);
  for (int number = 1; number <= kSpeedClassCount; ++number) {
    if (options.classes.contains(SpeedClass(number))) {
      render_class(entries[static_cast<std::size_t>(number - 1)], slots, options.mnp_factor,
                   writer);
    }
  }
  return writer.file_text();
}

Result<std::string> write_bulletin(const AllEntries& entries, const Options& options,
                                   Console& console) {
  std::string path = TRY(resolve_path(options.display_file));
  FileReplacement bulletin = TRY(FileReplacement::begin(path));
  const std::string text = render_listing(entries, options, console);
  TRY(bulletin.write_at(0, text));
  TRY(bulletin.commit());
  return path;
}

}  // namespace fm
