#pragma once

// Merging a call's downloads into the ten entries of its speed class: one entry
// per MNP flag and protocol name, the best rate kept, the class in descending order.

#include <array>
#include <cstddef>

#include "call.h"
#include "console.h"
#include "leaderboard_file.h"

namespace fm {

// The class being merged (slots 1 to 10) and a spare slot 11 that takes a newcomer
// before the sort pass; the spare slot never reaches the file.
class WorkTable {
 public:
  static constexpr int kSlots = kClassSlots + 1;

  explicit WorkTable(const ClassEntries& entries);

  // A download's entry with its rate: it replaces the entry of the same key when its
  // rate is higher, or enters at the spare slot; then one bottom-up sort pass.
  void merge(const Entry& entry, double rate);

  const Entry& slot(int number) const { return slots_[static_cast<std::size_t>(number - 1)]; }
  ClassEntries class_entries() const;

 private:
  Entry& slot_to_change(int number) { return slots_[static_cast<std::size_t>(number - 1)]; }
  // The lowest of slots 1 to 10 whose key is the given one; 0 when none.
  int match_slot(std::string_view key) const;
  void sort_pass();

  std::array<Entry, kSlots> slots_;
};

// Merges every download of the call, newest first, into entries, and prints each
// download's list line again in dark grey over the list; colour 7 at the end.
void merge_call(Console& console, ClassEntries& entries, const Call& call, float mnp_factor);

}  // namespace fm
