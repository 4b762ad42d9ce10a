#pragma once

// FASTMOVE.DAT: 60 records of 57 bytes, a 55-character entry and CR LF each,
// ten records per speed class.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/speed_class.h"
#include "platform/file.h"
#include "platform/lock.h"
#include "run/result.h"

namespace fm {

inline constexpr int kEntryLength = 55;

// Where the fields of an entry stand (columns from 1) and how wide each is.
namespace entry_field {
inline constexpr std::size_t kRateWidth = 5;
inline constexpr std::size_t kFlagColumn = 6;
inline constexpr std::size_t kProtocolColumn = 7;
inline constexpr std::size_t kProtocolWidth = 12;
inline constexpr std::size_t kCallerColumn = 19;
inline constexpr std::size_t kCallerWidth = 32;
inline constexpr std::size_t kSpeedWidth = 5;
}  // namespace entry_field
inline constexpr int kRecordLength = 57;
inline constexpr int kRecordCount = kSpeedClassCount * kClassSlots;
inline constexpr std::size_t kFileLength = std::size_t{kRecordLength} * kRecordCount;

// A leaderboard entry: rate 1-5, MNP flag 6, protocol 7-18, caller 19-50, speed 51-55.
// Entries read from a file hold exactly 55 bytes; bytes beyond its end read as 0.
struct Entry {
  std::string text;

  static Entry blank() { return Entry{std::string(kEntryLength, ' ')}; }
  // Columns 6 to 18: MNP flag and protocol name. Defined here, as a merge reads it
  // for every slot of every download.
  std::string_view key() const {
    constexpr std::size_t kKeyOffset = entry_field::kFlagColumn - 1;
    constexpr std::size_t kKeyLength = 1 + entry_field::kProtocolWidth;
    const std::string_view whole(text);
    return whole.substr(std::min(kKeyOffset, whole.size()), kKeyLength);
  }
  // The leading value of the whole text.
  double value() const;
  friend bool operator==(const Entry&, const Entry&) = default;
};

using ClassEntries = std::array<Entry, kClassSlots>;
using AllEntries = std::array<ClassEntries, kSpeedClassCount>;

inline constexpr std::string_view kLeaderboardFileName = "FASTMOVE.DAT";
std::string leaderboard_path(const std::string& home);

// The 57 bytes of a record for an entry: its text filled or cut to 55, then CR LF.
std::string record_bytes(const Entry& entry);
// The ten records of a class as one block of bytes, ready for one write.
std::string class_bytes(const ClassEntries& entries);
// Entries of a class from bytes read at its offset; a short read is padded with 0.
ClassEntries entries_from_bytes(std::string_view bytes);

// The file is read where it lies and replaced whole: what create and write_class
// write is collected, read back by later reads, and put in place by close as the
// old bytes with the writes over them, so that no reader ever sees a part of a
// write and a failure leaves the old file as it was.
class LeaderboardFile {
 public:
  // Opens for reading and writing; a missing file has no bytes yet, and a file
  // that may not be written fails here, as an open for writing does.
  static Result<LeaderboardFile> open_update(const std::string& path);
  static Result<LeaderboardFile> open_read(const std::string& path);

  // 60 blank records from the start of the file.
  Status create();
  Result<ClassEntries> read_class(SpeedClass speed_class);
  // The class's ten records, to be written at their place on close.
  Status write_class(SpeedClass speed_class, const ClassEntries& entries);
  Result<AllEntries> load_all();
  // Replaces the file with what was written, if that changes any of its bytes,
  // and closes it; a failure when the name no longer holds the file loaded.
  Status close();
  // The same, but one that another writer replaced meanwhile (a writer whose lock
  // file was deleted under it) is not a failure: false, for the caller to load it
  // and merge again. The replacement happens only while the name still holds the
  // file that was loaded (none when there was none): FileReplacement::commit_over,
  // whose wait for the old file's lock ends as wait.stop says.
  Result<bool> close_if_unchanged(const LockWait& wait);
  const std::string& path() const { return path_; }
  // Whether a close put new bytes in place.
  bool replaced() const { return replaced_; }

 private:
  // Bytes written at an offset, as a positioned write would put them: a gap
  // before them reads as 0, and what lies beyond them stays.
  struct Write {
    std::uint64_t offset;
    std::string bytes;
  };

  LeaderboardFile(std::optional<File> file, std::string path, bool for_update,
                  std::optional<FileIdentity> loaded)
      : file_(std::move(file)), path_(std::move(path)), for_update_(for_update), loaded_(loaded) {}
  Status add_write(std::uint64_t offset, std::string bytes);
  Result<std::string> read_block(std::uint64_t offset, std::size_t length) const;
  Result<bool> writes_change_file() const;
  // False when the name no longer holds the file loaded.
  Result<bool> replace_whole(const LockWait& wait);

  std::optional<File> file_;  // none while the file does not exist
  std::string path_;
  bool for_update_;
  std::optional<FileIdentity> loaded_;  // the file opened, none when it was missing
  std::vector<Write> writes_;
  bool replaced_ = false;
};

}  // namespace fm
