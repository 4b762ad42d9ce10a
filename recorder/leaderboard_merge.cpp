#include "leaderboard_merge.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "bbs/conversions.h"
#include "text/text_ops.h"

namespace fm {
namespace {

using entry_field::kCallerWidth;
using entry_field::kProtocolWidth;
using entry_field::kRateWidth;
using entry_field::kSpeedWidth;

// text cut or filled with blanks to width at out, which holds blanks already.
char* place(std::string_view text, std::size_t width, char* out) {
  std::copy_n(text.begin(), std::min(text.size(), width), out);
  return out + width;
}

}  // namespace

namespace {

void fill_entry(std::string& text, std::string_view rate_text, MnpFlag mnp_flag,
                std::string_view protocol, std::string_view caller_name,
                std::string_view speed_text) {
  // The views must not point into text, which is overwritten here first; the blanks are what place
  // leaves standing behind a short field.
  text.assign(kEntryLength, ' ');
  char* out = place(rate_text, kRateWidth, text.data());
  *out++ = mnp_flag.entry_column();
  out = place(protocol, kProtocolWidth, out);
  out = place(caller_name, kCallerWidth, out);
  place(speed_text, kSpeedWidth, out);
}

}  // namespace

Entry make_entry(std::string_view rate_text, MnpFlag mnp_flag, std::string_view protocol,
                 std::string_view caller_name, std::string_view speed_text) {
  Entry entry;
  fill_entry(entry.text, rate_text, mnp_flag, protocol, caller_name, speed_text);
  return entry;
}

namespace {

// What a download line gives its entry: the rate text, blanked above the cap, its
// value, and the protocol name.
struct DownloadFields {
  // rate and protocol are views into the download line, which must outlive them.
  std::string_view rate;
  float value = 0;
  std::string_view protocol;
};

DownloadFields download_fields(std::string_view download_line, std::int32_t cap) {
  DownloadFields fields;
  fields.rate = rate_text(download_line);
  fields.value = rate_value(fields.rate);
  if (!within_cap(fields.value, cap)) {
    fields.rate = {};
    fields.value = 0;
  }
  fields.protocol = protocol_name(download_line);
  return fields;
}

void fill_download_entry(Entry& entry, const DownloadFields& fields, const Call& call) {
  fill_entry(entry.text, fields.rate, call.mnp_flag, fields.protocol, call.caller_name,
             call.speed_text);
}

}  // namespace

WorkTable::WorkTable(ClassEntries entries) {
  for (int number = 1; number <= kClassSlots; ++number) {
    set_slot(number, std::move(entries[static_cast<std::size_t>(number - 1)]));
  }
  // Last, because it compares slot 10 with the spare. in_order_ is still false afterwards, so the
  // first download merged gets a sort pass even if it takes no slot.
  empty_spare_slot();
}

void WorkTable::merge_downloads(const Call& call, float mnp_factor) {
  empty_spare_slot();
  // Marks are per call; left over from an earlier one they would be counted as this call's
  // entries.
  entered_ = {};
  const std::int32_t cap = plausibility_cap(call.connect_speed, mnp_factor);
  for (const std::string& download : call.downloads) {
    merge_download(download, call, cap);
  }
}

void WorkTable::merge_download(std::string_view download_line, const Call& call, std::int32_t cap) {
  const DownloadFields fields = download_fields(download_line, cap);
  const int taken =
      slot_taking(SlotKey::of(call.mnp_flag, fields.protocol), static_cast<double>(fields.value));
  if (taken != 0) {
    fill_download_entry(incoming_, fields, call);
    exchange_slot(taken, incoming_);
    // Marked before the pass, which carries the mark along as the entry rises.
    entered_[static_cast<std::size_t>(taken - 1)] = true;
  }
  end_merge(taken);
}

int WorkTable::slot_taking(const SlotKey& key, double rate) const {
  const int match = match_slot(key);
  if (match == 0) {
    return kSlots;
  }
  // A tie leaves the older entry: 1200 against a stored 1200 gives 0. A new key gets the spare
  // slot whatever its rate, and the pass decides whether it comes into the class.
  return values_[static_cast<std::size_t>(match - 1)] < rate ? match : 0;
}

void WorkTable::end_merge(int slot_taken) {
  if (slot_taken == 0 && in_order_) {
    return;  // nothing changed, and the pass would move nothing
  }
  // A pass that moved something may leave more to move, so only one that moved nothing proves the
  // order.
  in_order_ = !sort_pass();
}

// The spare slot keeps its storage, which a later newcomer is built in.
void WorkTable::empty_spare_slot() {
  Entry& spare = slot_to_change(kSlots);
  spare.text.clear();
  // An empty text has the value 0 and the empty key.
  values_[static_cast<std::size_t>(kSlots - 1)] = 0;
  keys_[static_cast<std::size_t>(kSlots - 1)] = SlotKey{};
  // The spare's new value 0 may stand above a negative slot 10, and then the class needs a pass
  // again.
  in_order_ = in_order_ && !(values_[kClassSlots - 1] < values_[kClassSlots]);
}

void WorkTable::set_slot(int number, Entry entry) {
  exchange_slot(number, entry);
}

void WorkTable::exchange_slot(int number, Entry& entry) {
  // Value and key are read before the swap, after which entry holds the slot's old text. The value
  // comes from the whole text, so it can differ from the download's rate.
  values_[static_cast<std::size_t>(number - 1)] = entry.value();
  keys_[static_cast<std::size_t>(number - 1)] = SlotKey::of(entry);
  slot_to_change(number).text.swap(entry.text);
}

ClassEntries WorkTable::class_entries() const& {
  ClassEntries entries;
  std::copy(slots_.begin(), slots_.begin() + kClassSlots, entries.begin());
  return entries;
}

ClassEntries WorkTable::class_entries() && {
  ClassEntries entries;
  std::move(slots_.begin(), slots_.begin() + kClassSlots, entries.begin());
  return entries;
}

WorkTable::SlotKey WorkTable::SlotKey::of(const Entry& entry) {
  const std::string_view key = entry.key();
  SlotKey slot_key;
  slot_key.size = key.size();
  std::copy(key.begin(), key.end(), slot_key.bytes.begin());
  return slot_key;
}

WorkTable::SlotKey WorkTable::SlotKey::of(MnpFlag mnp_flag, std::string_view protocol) {
  SlotKey slot_key;
  slot_key.size = 1 + kProtocolWidth;
  slot_key.bytes[0] = mnp_flag.entry_column();
  const auto protocol_end = std::copy_n(protocol.begin(), std::min(protocol.size(), kProtocolWidth),
                                        slot_key.bytes.begin() + 1);
  // Blanks up to the column's width, as in an entry's text; zeros there would keep short names
  // from ever matching.
  std::fill(protocol_end, slot_key.bytes.begin() + 1 + kProtocolWidth, ' ');
  return slot_key;
}

bool WorkTable::SlotKey::operator==(const SlotKey& other) const {
  // The whole block can be compared because the bytes behind a key are zeros. The size tells an
  // empty key from one made of zero bytes.
  return size == other.size && std::memcmp(bytes.data(), other.bytes.data(), bytes.size()) == 0;
}

int WorkTable::match_slot(const SlotKey& key) const {
  // From the bottom up, so with the same key in slots 1 and 2 the answer is 2. The spare slot is
  // not searched: an entry pushed out no longer counts as a match.
  for (int number = kClassSlots; number >= 1; --number) {
    if (keys_[static_cast<std::size_t>(number - 1)] == key) {
      return number;
    }
  }
  return 0;
}

// One pass lifts the one entry that entered or rose to its place; equal values
// keep their order, so an entry placed earlier stays above.
bool WorkTable::sort_pass() {
  bool moved = false;
  // Values 100, 200, 300 become 300, 100, 200: one pass brings the highest to the top but need not
  // sort the rest.
  for (std::size_t index = kClassSlots; index >= 1; --index) {
    if (values_[index - 1] < values_[index]) {
      swap_slots(index - 1, index);
      moved = true;
    }
  }
  return moved;
}

void WorkTable::swap_slots(std::size_t index_a, std::size_t index_b) {
  slots_[index_a].text.swap(slots_[index_b].text);
  std::swap(values_[index_a], values_[index_b]);
  std::swap(keys_[index_a], keys_[index_b]);
  std::swap(entered_[index_a], entered_[index_b]);
}

std::size_t WorkTable::entered_count() const {
  return static_cast<std::size_t>(
      std::count(entered_.begin(), entered_.begin() + kClassSlots, true));
}

std::size_t merge_call(Console& console, WorkTable& table, const Call& call, float mnp_factor) {
  table.merge_downloads(call, mnp_factor);
  // Counted before the first line is printed, since the table must not be touched after that.
  const std::size_t entered = table.entered_count();
  console.set_foreground(palette::kDarkGrey);
  for (std::size_t i = 0; i < call.downloads.size(); ++i) {
    write_download_list_line(console, i + 1, call.downloads[i]);
  }
  console.set_foreground(palette::kLightGrey);
  return entered;
}

void merge_again(WorkTable& table, const Call& call, float mnp_factor) {
  table.merge_downloads(call, mnp_factor);
}

}  // namespace fm
