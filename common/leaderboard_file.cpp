// FASTMOVE.DAT: a class is read and written as one block of ten records, so that
// each class costs one request and a reader never sees half of a class rewritten.

#include "leaderboard_file.h"

#include <algorithm>

#include "conversions.h"
#include "text_ops.h"

namespace fm {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kClassLength = std::size_t{kRecordLength} * kClassSlots;

std::uint64_t class_offset(SpeedClass speed_class) {
  return std::uint64_t{kRecordLength} *
         static_cast<std::uint64_t>(speed_class.record_number(1) - 1);
}

// Bytes of the given length read at offset; whatever lies beyond the end of the file is 0.
Result<std::string> read_block(const File& file, std::uint64_t offset, std::size_t length) {
  std::string block(length, '\0');
  TRY(file.read_at(offset, block));
  return block;
}

}  // namespace

double Entry::value() const {
  return leading_value(text);
}

std::string leaderboard_path(const std::string& home) {
  return home + "FASTMOVE.DAT";
}

std::string record_bytes(const Entry& entry) {
  return fit_to_width(entry.text, kEntryLength) + kLineEnd;
}

std::string class_bytes(const ClassEntries& entries) {
  std::string bytes;
  bytes.reserve(kClassLength);
  for (const Entry& entry : entries) {
    bytes += record_bytes(entry);
  }
  return bytes;
}

ClassEntries entries_from_bytes(std::string_view bytes) {
  std::string padded(bytes.substr(0, kClassLength));
  padded.resize(kClassLength, '\0');
  ClassEntries entries;
  for (std::size_t slot = 0; slot < entries.size(); ++slot) {
    entries[slot].text = padded.substr(slot * kRecordLength, kEntryLength);
  }
  return entries;
}

Result<LeaderboardFile> LeaderboardFile::open_update(const std::string& path) {
  return LeaderboardFile(TRY(File::open_update(path)));
}

Result<LeaderboardFile> LeaderboardFile::open_read(const std::string& path) {
  return LeaderboardFile(TRY(File::open_read(path)));
}

Status LeaderboardFile::create() {
  std::string bytes;
  bytes.reserve(kFileLength);
  const std::string blank_record = record_bytes(Entry::blank());
  for (int record = 0; record < kRecordCount; ++record) {
    bytes += blank_record;
  }
  return file_.write_at(0, bytes);
}

Result<ClassEntries> LeaderboardFile::read_class(SpeedClass speed_class) {
  return entries_from_bytes(TRY(read_block(file_, class_offset(speed_class), kClassLength)));
}

Status LeaderboardFile::write_class(SpeedClass speed_class, const ClassEntries& entries) {
  return file_.write_at(class_offset(speed_class), class_bytes(entries));
}

Result<AllEntries> LeaderboardFile::load_all() {
  const std::string whole = TRY(read_block(file_, 0, kFileLength));
  AllEntries all;
  const std::string_view bytes(whole);
  for (std::size_t index = 0; index < all.size(); ++index) {
    all[index] = entries_from_bytes(bytes.substr(index * kClassLength, kClassLength));
  }
  return all;
}

}  // namespace fm
