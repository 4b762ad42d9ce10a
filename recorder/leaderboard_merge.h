#pragma once

// Merging a call's downloads into the leaderboard class of its speed: each download
// line becomes an entry (protocol name and rate from the line, a rate the line
// cannot have carried blanked), one entry is kept per MNP flag and protocol name
// with its best rate, and the class stays in descending order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bbs/download_line.h"
#include "bbs/leaderboard_file.h"
#include "bbs/plausibility_cap.h"
#include "call.h"
#include "console/console.h"

namespace fm {

// The 55 columns: rate 5, MNP flag 1, protocol 12, caller 32, speed 5.
Entry make_entry(std::string_view rate_text, MnpFlag mnp_flag, std::string_view protocol,
                 std::string_view caller_name, std::string_view speed_text);

// The class being merged (slots 1 to 10) and a spare slot 11 that takes a newcomer
// before the sort pass; the spare slot never reaches the file.
class WorkTable {
 public:
  static constexpr int kSlots = kClassSlots + 1;

  explicit WorkTable(ClassEntries entries);

  const Entry& slot(int number) const { return slots_[static_cast<std::size_t>(number - 1)]; }
  ClassEntries class_entries() const&;
  // The class, taken out of a table that is done with.
  ClassEntries class_entries() &&;

 private:
  friend std::size_t merge_call(Console& console, WorkTable& table, const Call& call,
                                float mnp_factor);
  friend void merge_again(WorkTable& table, const Call& call, float mnp_factor);

  // A slot's key (entry columns 6 to 18) copied out of its text into a fixed block
  // filled with zeros, so that comparing two keys takes a few word compares.
  struct SlotKey {
    std::array<char, 16> bytes{};
    std::size_t size = 0;
    static SlotKey of(const Entry& entry);
    // The key of the entry that make_entry builds from this flag and protocol.
    static SlotKey of(MnpFlag mnp_flag, std::string_view protocol);
    bool operator==(const SlotKey& other) const;
  };

  Entry& slot_to_change(int number) { return slots_[static_cast<std::size_t>(number - 1)]; }
  // The call's downloads, newest first, as one call block's merge: the spare slot
  // emptied, then each download line's entry (rate blanked above the call's
  // plausibility cap) replaces the entry of the same key when its rate is higher,
  // or enters at the spare slot; one bottom-up sort pass after each.
  void merge_downloads(const Call& call, float mnp_factor);
  void empty_spare_slot();
  // One download line, the call's cap worked out once for all its downloads. The
  // entry is built, in storage the table keeps, only when it enters the class.
  void merge_download(std::string_view download_line, const Call& call, std::int32_t cap);
  // The highest of slots 1 to 10 whose key is the given one; 0 when none.
  int match_slot(const SlotKey& key) const;
  // Returns whether the pass moved any entry.
  bool sort_pass();
  void swap_slots(std::size_t index_a, std::size_t index_b);
  void set_slot(int number, Entry entry);
  // The slot that an entry of this key and rate takes: the matching slot when its
  // value is below the rate, the spare slot when none matches; 0 when it takes none.
  int slot_taking(const SlotKey& key, double rate) const;
  // The sort pass after a merge; none is needed when the merge took no slot and the
  // class is in order.
  void end_merge(int slot_taken);
  // Puts entry in the slot and hands back the slot's former entry in it.
  void exchange_slot(int number, Entry& entry);

  std::array<Entry, kSlots> slots_;
  // The value of each slot's entry, worked out once when the entry is placed.
  std::array<double, kSlots> values_{};
  // And its key.
  std::array<SlotKey, kSlots> keys_{};
  // No slot's value below the next slot's: a sort pass would move nothing.
  bool in_order_ = false;
  // Which slots hold an entry that a download of the call being merged put there.
  std::array<bool, kSlots> entered_{};
  // How many of slots 1 to 10 hold such an entry.
  std::size_t entered_count() const;
  // Where the next download's entry is built.
  Entry incoming_;
};

// Merges every download of the call, newest first, into the class, and prints each
// download's list line again in dark grey over the list; colour 7 at the end.
// Returns how many of the class's ten
// entries are the call's own when it is done: its downloads that entered.
std::size_t merge_call(Console& console, WorkTable& table, const Call& call, float mnp_factor);

// The same merge without printing: a call merged once already, merged again into
// the class as another holder of the lock left it.
void merge_again(WorkTable& table, const Call& call, float mnp_factor);

}  // namespace fm
