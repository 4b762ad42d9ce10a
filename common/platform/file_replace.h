#pragma once

// A file replaced whole, so that a reader (the BBS showing its bulletin, the
// bulletin maker loading the leaderboard) sees the old file or the new one and
// never an empty, partial or mixed one. The new bytes go to a temporary file in
// the same directory, are flushed to the disk and renamed over the old name. The
// new file keeps the old one's permission bits, group (and owner where the
// running user may set it), access list and extended attributes; a file that is
// new fits its directory (its group, group write in a group-writable directory).
// A symbolic link that may be followed keeps pointing where it did, since the file
// it names is the one replaced. Until commit the old file is untouched, and a
// replacement given up (a failed step, or one never committed) removes its
// temporary file. Failures name the file as given.
//
// Temporary files are named target + ".new-" + 16 random hexadecimal digits and
// created exclusively, never through a link, so that nobody can have one ready
// for a writer. A writer killed before its rename leaves its temporary file; the
// next writer removes those old enough that no live writer can still own them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/lock.h"
#include "run/result.h"

namespace fm {

// How old a temporary file must be before a writer takes it for a dead writer's.
// The leaderboard's writers hold the lock, so a minute is far beyond any live one
// (one whose lock file was deleted under it still writes within milliseconds);
// the display file has no lock, so an hour.
inline constexpr std::chrono::seconds kStaleLeaderboardTemporary{60};
inline constexpr std::chrono::seconds kStaleDisplayTemporary{3600};

// How long commit_over waits for the old file's lock before it goes on with
// its check alone. A writer holds that lock only from its check to its rename;
// anyone who may read the file can hold it too, and must not stop the writes.
inline constexpr std::chrono::milliseconds kReplacedFileLockWait{2000};

// A fresh temporary name for target: target + ".new-" + 16 random hex digits.
std::string temporary_name(const std::string& target);
// Whether a directory entry's name is a temporary file's name of the file named
// target_name (this one's or an older version's: ".new-" and digits, hex or dashes).
bool is_temporary_name(std::string_view entry, std::string_view target_name);
// The temporary files beside target, as paths, with their age in seconds.
struct Leftover {
  std::string path;
  std::chrono::seconds age;
};
Result<std::vector<Leftover>> temporary_files(const std::string& target);
// Removes those temporary files beside target older than stale_after.
Status remove_stale_temporaries(const std::string& target, std::chrono::seconds stale_after);

class FileReplacement {
 public:
  // Fails as opening the file for writing would: an existing file that may not be
  // written, or one that is not a regular file, a directory that does not exist.
  // Temporary files of the same file older than stale_after are removed first.
  static Result<FileReplacement> begin(const std::string& path,
                                       std::chrono::seconds stale_after = kStaleDisplayTemporary);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Writes into the new file, which starts empty; a gap before offset reads as 0.
  Status write_at(std::uint64_t offset, std::string_view data);
  // Puts the new file on the disk, not yet in place: what is left is the rename.
  Status flush();
  // Puts the new file in the old one's place (flushed first, if it was not).
  Status commit();
  // The same, but only while the name still holds loaded, the old file as it was
  // read and still open (none: while the name holds no file); false, and nothing
  // replaced, when it holds another. loaded is closed. For writers that may not
  // keep each other out otherwise (a lock file deleted under them): where the
  // system allows, each holds an exclusive lock on the file it loaded from its
  // check to its rename, and a file is only ever created where none is, so that
  // no two writers can both find the file they loaded and replace it. The wait
  // for that lock ends as wait.stop says, or after kReplacedFileLockWait.
  Result<bool> commit_over(std::optional<File>& loaded, const LockWait& wait);

 private:
  FileReplacement(std::string path, std::string target, std::string temporary, File file);
  SysError named(const SysError& error) const { return SysError{path_, error.reason}; }
  // The rename, tried again while the file system refuses it for the old file
  // being open; false when still_expected finds another file at the name first.
  Result<bool> rename_into_place(const std::function<Result<bool>()>& still_expected);

  std::string path_;       // as given, for failure reports
  std::string target_;     // the name replaced: path, or what its symbolic links lead to
  std::string temporary_;  // empty once committed or moved away
  File file_;
  bool flushed_ = false;
};

// Replaces the file at path with exactly bytes.
Status replace_file(const std::string& path, std::string_view bytes);

// Whether a failed commit failed because the temporary file had gone before the
// rename (taken for a dead writer's): the write may simply be made again.
bool lost_temporary(const SysError& error);

}  // namespace fm
