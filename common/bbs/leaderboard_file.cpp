// FASTMOVE.DAT: a class is read as one block of ten records, and the file is
// replaced whole with the classes written over its old bytes.

#include "bbs/leaderboard_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_replace.h"

#include "bbs/conversions.h"
#include "text/text_ops.h"

namespace fm {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kClassLength = std::size_t{kRecordLength} * kClassSlots;

std::uint64_t class_offset(SpeedClass speed_class) {
  return std::uint64_t{kRecordLength} *
         static_cast<std::uint64_t>(speed_class.record_number(1) - 1);
}

// Copies the part of bytes written at write_offset that falls into block, which
// holds the file's bytes from block_offset on.
void overlay(std::string& block, std::uint64_t block_offset, std::string_view bytes,
             std::uint64_t write_offset) {
  const std::uint64_t begin = std::max(block_offset, write_offset);
  const std::uint64_t end = std::min(block_offset + block.size(), write_offset + bytes.size());
  if (begin < end) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(begin - write_offset), end - begin,
                block.begin() + static_cast<std::ptrdiff_t>(begin - block_offset));
  }
}

// Every byte of the old file, in pieces, so that an over-long file costs no memory.
Status copy_bytes(const File& from, FileReplacement& to) {
  std::uint64_t offset = 0;
  return read_pieces(from, [&to, &offset](std::string_view piece) -> Result<bool> {
    TRY(to.write_at(offset, piece));
    offset += piece.size();
    return true;
  });
}

}  // namespace

double Entry::value() const {
  return leading_value(text);
}

std::string leaderboard_path(const std::string& home) {
  return home + std::string(kLeaderboardFileName);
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
  std::optional<File> file = TRY(File::open_update_if_present(path));
  std::optional<FileIdentity> loaded;
  if (file) {
    loaded = TRY(file->identity());
  }
  return LeaderboardFile(std::move(file), path, true, loaded);
}

Result<LeaderboardFile> LeaderboardFile::open_read(const std::string& path) {
  return LeaderboardFile(TRY(File::open_read(path)), path, false, std::nullopt);
}

Status LeaderboardFile::create() {
  std::string bytes;
  bytes.reserve(kFileLength);
  const std::string blank_record = record_bytes(Entry::blank());
  for (int record = 0; record < kRecordCount; ++record) {
    bytes += blank_record;
  }
  return add_write(0, std::move(bytes));
}

Result<ClassEntries> LeaderboardFile::read_class(SpeedClass speed_class) {
  return entries_from_bytes(TRY(read_block(class_offset(speed_class), kClassLength)));
}

Status LeaderboardFile::write_class(SpeedClass speed_class, const ClassEntries& entries) {
  return add_write(class_offset(speed_class), class_bytes(entries));
}

Status LeaderboardFile::close() {
  if (!TRY(close_if_unchanged(LockWait{}))) {
    return SysError{path_, "Replaced by another process meanwhile"};
  }
  return ok_status();
}

Result<bool> LeaderboardFile::close_if_unchanged(const LockWait& wait) {
  if (!TRY(writes_change_file())) {
    if (file_) {
      TRY(file_->close());
    }
    return true;
  }
  if (!TRY(replace_whole(wait))) {
    return false;
  }
  writes_.clear();
  replaced_ = true;
  return true;
}

// A file opened for reading is never written, as its descriptor would refuse.
Status LeaderboardFile::add_write(std::uint64_t offset, std::string bytes) {
  if (!for_update_) {
    return SysError{path_, std::strerror(EBADF)};
  }
  writes_.push_back(Write{offset, std::move(bytes)});
  return ok_status();
}

// Bytes of the given length read at offset, as the writes so far left them;
// whatever lies beyond the end of the file is 0.
Result<std::string> LeaderboardFile::read_block(std::uint64_t offset, std::size_t length) const {
  std::string block(length, '\0');
  if (file_) {
    TRY(file_->read_at(offset, block));
  }
  for (const Write& write : writes_) {
    overlay(block, offset, write.bytes, write.offset);
  }
  return block;
}

// A write of the bytes already there, within the file, changes nothing: a merge
// that kept every entry costs no replacement, and no flush to the disk.
Result<bool> LeaderboardFile::writes_change_file() const {
  if (!file_) {
    return !writes_.empty();
  }
  for (const Write& write : writes_) {
    if (!TRY(holds_at(*file_, write.offset, write.bytes))) {
      return true;
    }
  }
  return false;
}

// The new file holds exactly what writing in place would have left: the old bytes,
// then each write at its offset, in the order they were made.
// The old file is closed before the new one takes its name: Windows does not put
// a file in place over a name that this process still holds open.
// The writer holds the exclusive lock, so a temporary file older than a minute is
// a dead writer's. One whose lock file was deleted under it may take this
// writer's for such a one and remove it: the write is then simply made again.
Result<bool> LeaderboardFile::replace_whole(const LockWait& wait) {
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    FileReplacement replacement = TRY(FileReplacement::begin(path_, kStaleLeaderboardTemporary));
    if (file_) {
      TRY(copy_bytes(*file_, replacement));
    }
    for (const Write& write : writes_) {
      TRY(replacement.write_at(write.offset, write.bytes));
    }
    // One not made (the name holds another file) is given up and removes its
    // temporary file.
    Result<bool> committed = replacement.commit_over(file_, wait);
    if (committed) {
      return *committed;
    }
    if (attempt == kAttempts || !lost_temporary(committed.error())) {
      return committed.error();
    }
    // The old file is still in place: its bytes are read again, unless the name
    // holds another by now, which is then loaded and merged again.
    file_ = TRY(File::open_update_if_present(path_));
    if ((file_ ? std::optional(TRY(file_->identity())) : std::nullopt) != loaded_) {
      return false;
    }
  }
}

Result<AllEntries> LeaderboardFile::load_all() {
  const std::string whole = TRY(read_block(0, kFileLength));
  AllEntries all;
  const std::string_view bytes(whole);
  for (std::size_t index = 0; index < all.size(); ++index) {
    all[index] = entries_from_bytes(bytes.substr(index * kClassLength, kClassLength));
  }
  return all;
}

}  // namespace fm
