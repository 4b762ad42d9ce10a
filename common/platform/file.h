#pragma once

// Files as the system uses them: opened for one step, read and written at byte
// offsets with one system call per request. Only regular files are opened: a
// directory, FIFO, device or socket at the name is a failure ("Not a regular
// file"), and a FIFO is refused without waiting for its other end. A symbolic link
// at the name is followed only when it belongs to root, to the user running the
// program or to the owner of its directory ("Symbolic link owned by another
// user"). One implementation file per platform.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/unique_descriptor.h"
#include "run/result.h"

namespace fm {

// Which file a name or a descriptor stands for: its device (volume) and its
// number there. A file replaced by rename is another file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class File {
 public:
  File() = default;

  // Existing file, read only.
  static Result<File> open_read(const std::string& path);
  // Existing file, read and write; no file when it is missing.
  static Result<std::optional<File>> open_update_if_present(const std::string& path);
  // Read only, else write only (enough to learn its size); no file when it is
  // missing. Never created: a file that is only looked at or read must not appear,
  // not even for a moment, where a link or a name in another case could lead.
  static Result<std::optional<File>> open_present(const std::string& path);

  Result<std::uint64_t> size() const;
  Result<FileIdentity> identity() const;
  // Reads up to buffer.size() bytes at offset in one request; fewer at the end of the file.
  Result<std::size_t> read_at(std::uint64_t offset, std::span<char> buffer) const;
  // Writes all of data at offset in one request; only a short write is continued.
  Status write_at(std::uint64_t offset, std::string_view data);
  // Waits until what was written has reached the disk.
  Status sync();
  Status close();

  const std::string& path() const { return path_; }
  bool is_open() const { return descriptor_.is_open(); }
  // Tells the system that [offset, offset + length) will be read soon, so that it
  // can fetch it from the disk meanwhile. Only advice: a failure changes nothing.
  void advise_will_read(std::uint64_t offset, std::uint64_t length) const;

 private:
  // The replacement creates its temporary file itself, to give it the old file's rights.
  friend class FileReplacement;
  File(NativeHandle handle, std::string path) : descriptor_(handle), path_(std::move(path)) {}
  // A descriptor just opened, kept only when it is a regular file.
  static Result<File> adopt(NativeHandle handle, std::string path);
  UniqueDescriptor descriptor_;
  std::string path_;
};

// The readers every file is read with, all on read_at. A piece of a whole file is
// at most kReadPiece bytes, so that a file of any length costs no more memory.
inline constexpr std::size_t kReadPiece = std::size_t{64} * 1024;

// Takes each piece in turn; false when it wants no more of the file.
using PieceSink = std::function<Result<bool>(std::string_view piece)>;

// Hands the file from its start to sink, piece by piece, up to its end or until
// sink wants no more; a failure of sink ends the reading with it.
Status read_pieces(const File& file, const PieceSink& sink);
// The same for the file at path, opened for it and closed again.
Status read_pieces(const std::string& path, const PieceSink& sink);

// Reads at offset until buffer is full or the file ends: how many bytes it read.
Result<std::size_t> read_filled_at(const File& file, std::uint64_t offset, std::span<char> buffer);
// [offset, offset + length) of the file; fewer bytes where the file ends.
Result<std::string> read_span(const File& file, std::uint64_t offset, std::size_t length);
// Whether the file holds exactly bytes at offset: a write of them there would
// change no byte. So a file is replaced only when one of its bytes changes.
Result<bool> holds_at(const File& file, std::uint64_t offset, std::string_view bytes);
// The first length bytes of the file at path (all of a shorter one), opened for
// them and closed again.
Result<std::string> read_head(const std::string& path, std::size_t length);

// The file that path names now (a link that may be followed, followed); none when
// it is missing.
Result<std::optional<FileIdentity>> identity_of(const std::string& path);

Status remove_file(const std::string& path);
// As remove_file, but a file that is already gone counts as removed: another
// program's probe may have removed the same empty file a moment before.
Status remove_file_if_present(const std::string& path);

}  // namespace fm
