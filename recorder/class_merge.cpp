/*
 * Merges downloads into one class through a work table copied from its entries. Each candidate
 * replaces the match for its key or takes the spare slot, and a single bottom-up pass then
 * restores the order. The caller's entries are written once, after the last download.
 */
#include "class_merge.h"

#include <algorithm>
#include <utility>

#include "call_report.h"
#include "download_entry.h"

namespace fm {

WorkTable::WorkTable(const ClassEntries& entries) {
  std::copy(entries.begin(), entries.end(), slots_.begin());
  slot_to_change(kSlots) = Entry{};  // the spare slot starts empty, value 0
}

void WorkTable::merge(const Entry& entry, double rate) {
  const int match = match_slot(entry.key());
  if (match == 0) {
    // This overwrites whatever the previous sort pass pushed down here.
    slot_to_change(kSlots) = entry;
  } else if (slot(match).value() < rate) {
    slot_to_change(match) = entry;
  }
  sort_pass();
}

ClassEntries WorkTable::class_entries() const {
  ClassEntries entries;
  std::copy(slots_.begin(), slots_.begin() + kClassSlots, entries.begin());
  return entries;
}

int WorkTable::match_slot(std::string_view key) const {
  int match = 0;
  // The loop has no early exit: with the key in slots 1 and 2 it returns 2.
  for (int number = 1; number <= kClassSlots; ++number) {
    if (slot(number).key() == key) {
      match = number;
    }
  }
  return match;
}

// One pass lifts the one entry that entered or rose to its place; equal values
// keep their order, so an entry placed earlier stays above.
void WorkTable::sort_pass() {
  // Starting at the bottom lets an entry climb from slot 11 to slot 1 in one pass.
  for (int number = kClassSlots; number >= 1; --number) {
    if (slot(number).value() < slot(number + 1).value()) {
      std::swap(slot_to_change(number), slot_to_change(number + 1));
    }
  }
}

void merge_call(Console& console, ClassEntries& entries, const Call& call, float mnp_factor) {
  WorkTable table(entries);
  console.set_foreground(palette::kDarkGrey);
  for (std::size_t i = 0; i < call.downloads.size(); ++i) {
    const Candidate candidate = download_candidate(call.downloads[i], call, mnp_factor);
    table.merge(candidate.entry, candidate.rate);
    write_download_list_line(console, i + 1, call.downloads[i]);
  }
  console.set_foreground(palette::kLightGrey);
  entries = table.class_entries();
}

}  // namespace fm
