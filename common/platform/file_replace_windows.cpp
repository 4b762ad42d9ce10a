// Whole-file replacement on Windows: a temporary file beside the old one, flushed
// to the disk, then moved over the old name with the move written through, which
// puts the new file in place in one step.

#include <windows.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "platform/file_replace.h"
#include "platform/handle_windows.h"
#include "platform/unique_descriptor.h"

namespace fm {
namespace {

using windows::last_error;
using windows::wide;

// As many links as the system itself follows before it gives up.
constexpr int kMaxLinks = 40;
// A name taken already (by chance, or by someone who made it first): another
// random name is tried, as often as this.
constexpr int kNameAttempts = 100;
// A reader that opened the old file without letting others delete it (a BBS
// showing the bulletin) holds the move back until it closes the file.
constexpr int kMoveAttempts = 50;
constexpr DWORD kMoveRetryMilliseconds = 20;

// The name that a write through path reaches: path itself, or the end of its
// chain of symbolic links, which need not exist yet (a dangling link).
Result<std::string> link_target(const std::string& path) {
  std::filesystem::path name(wide(path));
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(name, error)) {
      return windows::utf8(name.wstring());
    }
    const std::filesystem::path next = std::filesystem::read_symlink(name, error);
    if (error) {
      return SysError{path, error.message()};
    }
    name = next.is_absolute() ? next : name.parent_path() / next;
  }
  return SysError{path, windows::error_text(ERROR_CANT_RESOLVE_FILENAME)};
}

// The file to be replaced must be a regular file that we may write, when there is
// one: the failure is the one that an open for writing gives.
Status check_replaced_file(const std::string& target, const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(wide(target).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (windows::is_missing(::GetLastError())) {
      return ok_status();
    }
    return last_error(path);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return SysError{path, windows::kNotRegularFile};
  }
  const UniqueDescriptor writable(windows::open_handle(target, GENERIC_WRITE, OPEN_EXISTING));
  if (!writable.is_open()) {
    return last_error(path);
  }
  return windows::require_regular(writable.get(), path);
}

// A new file beside the target under a name that nobody could foresee, created
// only when the name is free (CREATE_NEW, which never follows a link).
Result<std::pair<std::string, NativeHandle>> create_temporary(const std::string& target,
                                                              const std::string& path) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = temporary_name(target);
    const NativeHandle handle =
        windows::open_handle(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (handle != kNoHandle) {
      return std::pair(std::move(name), handle);
    }
    if (const DWORD error = ::GetLastError(); error != ERROR_FILE_EXISTS) {
      return SysError{path, windows::error_text(error)};
    }
  }
  return SysError{path, windows::error_text(ERROR_FILE_EXISTS)};
}

bool move_over(const std::string& from, const std::string& to) {
  const std::wstring source = wide(from);
  const std::wstring destination = wide(to);
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(source.c_str(), destination.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD error = ::GetLastError();
    if (attempt == kMoveAttempts ||
        (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
      ::SetLastError(error);
      return false;
    }
    ::Sleep(kMoveRetryMilliseconds);
  }
}

}  // namespace

// The new file gets the rights that the directory gives a new file, as the old
// file once did.
Result<FileReplacement> FileReplacement::begin(const std::string& path,
                                               std::chrono::seconds stale_after) {
  std::string target = TRY(link_target(path));
  TRY(check_replaced_file(target, path));
  // Only housekeeping: a leftover that cannot be removed costs no write.
  static_cast<void>(remove_stale_temporaries(target, stale_after));
  if (std::filesystem::path(wide(target)).filename().empty()) {
    // No file name to create: the errors an open for writing gives such a name.
    return SysError{
        path, windows::error_text(target.empty() ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED)};
  }
  auto [temporary, handle] = TRY(create_temporary(target, path));
  return FileReplacement(path, std::move(target), temporary, File(handle, temporary));
}

FileReplacement::~FileReplacement() {
  if (!temporary_.empty()) {
    // Given up: the old file stays, and nothing of the new one is left behind.
    static_cast<void>(file_.close());
    ::DeleteFileW(wide(temporary_).c_str());
  }
}

Status FileReplacement::commit() {
  TRY(flush());
  if (!move_over(temporary_, target_)) {
    return last_error(path_);
  }
  temporary_.clear();
  return ok_status();
}

// Windows moves nothing over a file that any process holds open, so the loaded
// file cannot stay locked through the move: it is closed, and the name looked at
// just before the move. A missing file is created only where none is (a move
// that replaces nothing).
Result<bool> FileReplacement::commit_over(std::optional<File>& loaded, const LockWait& wait) {
  TRY(flush());
  std::optional<FileIdentity> expected;
  if (loaded) {
    expected = TRY(loaded->identity());
    TRY(loaded->close());
  }
  if (wait.stop && wait.stop()) {
    return SysError{path_, kLockWaitStopped};
  }
  if (TRY(identity_of(target_)) != expected) {
    return false;
  }
  if (!expected) {
    if (!::MoveFileExW(wide(temporary_).c_str(), wide(target_).c_str(), MOVEFILE_WRITE_THROUGH)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        return false;
      }
      return SysError{path_, windows::error_text(error)};
    }
  } else if (!move_over(temporary_, target_)) {
    return last_error(path_);
  }
  temporary_.clear();
  return true;
}

bool lost_temporary(const SysError& error) {
  return error.reason == windows::error_text(ERROR_FILE_NOT_FOUND);
}

}  // namespace fm
