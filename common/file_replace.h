#pragma once

// A file replaced whole, so that a reader (the BBS showing its bulletin, the
// bulletin maker loading the leaderboard) sees the old file or the new one and
// never an empty, partial or mixed one. The new bytes go to a temporary file in
// the same directory, are flushed to the disk and renamed over the old name. The
// new file keeps the old one's permission bits; a symbolic link keeps pointing
// where it did, since the file it names is the one replaced. Until commit the old
// file is untouched, and a replacement given up (a failed step, or one never
// committed) removes its temporary file. Failures name the file as given.

#include <cstdint>
#include <string>
#include <string_view>

#include "file.h"
#include "result.h"

namespace fm {

class FileReplacement {
 public:
  // Fails as opening the file for writing would: an existing file that may not be
  // written, or one that is not a regular file, a directory that does not exist.
  static Result<FileReplacement> begin(const std::string& path);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Writes into the new file, which starts empty; a gap before offset reads as 0.
  Status write_at(std::uint64_t offset, std::string_view data);
  // Puts the new file in the old one's place.
  Status commit();

 private:
  FileReplacement(std::string path, std::string target, std::string temporary, File file);
  SysError named(const SysError& error) const { return SysError{path_, error.reason}; }

  std::string path_;       // as given, for failure reports
  std::string target_;     // the name replaced: path, or what its symbolic links lead to
  std::string temporary_;  // empty once committed or moved away
  File file_;
};

// Replaces the file at path with exactly bytes.
Status replace_file(const std::string& path, std::string_view bytes);

}  // namespace fm
