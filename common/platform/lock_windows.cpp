// The lock file on Windows: LockFileEx over the whole range a file can have. A
// Windows lock keeps others from the bytes it covers, which is why the lock has a
// file of its own and never covers the data. Locks on one handle stack rather than
// change kind, so whatever the handle held is unlocked before a new lock is asked
// for; closing the handle releases what it still holds.

#include <windows.h>

#include "platform/handle_windows.h"
#include "platform/lock.h"

namespace fm {
namespace {

using windows::as_handle;
using windows::error_text;
using windows::is_missing;
using windows::is_refusal;
using windows::last_error;
using windows::open_handle;

constexpr DWORD kWholeRange = MAXDWORD;  // both halves of the length: every byte

// Only ever tried: the wait is the lock loop's, which a bound and a stop can end.
DWORD apply_lock(NativeHandle handle, bool exclusive) {
  OVERLAPPED start{};
  const DWORD flags = (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY;
  return ::LockFileEx(as_handle(handle), flags, 0, kWholeRange, kWholeRange, &start)
             ? NO_ERROR
             : ::GetLastError();
}

void release_lock(NativeHandle handle) {
  OVERLAPPED start{};
  // Holding no lock is no failure: there is nothing to give up.
  static_cast<void>(::UnlockFileEx(as_handle(handle), 0, kWholeRange, kWholeRange, &start));
}

// Whether path still names the file whose handle we hold (volume and file index).
Result<bool> names_held_file(NativeHandle handle, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION held{};
  if (!::GetFileInformationByHandle(as_handle(handle), &held)) {
    return last_error(path);
  }
  const UniqueDescriptor named_handle(open_handle(path, 0, OPEN_EXISTING));
  if (!named_handle.is_open()) {
    const DWORD error = ::GetLastError();
    // A file deleted while others still hold it open can no longer be opened.
    if (is_missing(error) || error == ERROR_ACCESS_DENIED) {
      return false;
    }
    return SysError{path, error_text(error)};
  }
  BY_HANDLE_FILE_INFORMATION named{};
  if (!::GetFileInformationByHandle(as_handle(named_handle.get()), &named)) {
    return last_error(path);
  }
  return held.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
         held.nFileIndexHigh == named.nFileIndexHigh && held.nFileIndexLow == named.nFileIndexLow;
}

}  // namespace

Result<LockFile::Opened> LockFile::open_file(const std::string& path) {
  UniqueDescriptor descriptor(open_handle(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS));
  std::string refusal;
  if (!descriptor.is_open()) {
    const DWORD error = ::GetLastError();
    if (!is_refusal(error)) {
      return windows::opening_error(path, error);
    }
    refusal = error_text(error);
    descriptor = UniqueDescriptor(open_handle(path, GENERIC_READ, OPEN_EXISTING));
    if (!descriptor.is_open()) {
      const DWORD read_error = ::GetLastError();
      if (is_missing(read_error)) {
        return Opened{std::move(descriptor), std::move(refusal)};
      }
      return windows::opening_error(path, read_error);
    }
  }
  TRY(windows::require_regular(descriptor.get(), path));
  return Opened{std::move(descriptor), std::move(refusal)};
}

Result<std::optional<LockFile>> LockFile::open_existing(const std::string& path) {
  UniqueDescriptor handle(open_handle(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING));
  if (handle.is_open()) {
    return std::optional<LockFile>(LockFile(std::move(handle), path, ""));
  }
  const DWORD error = ::GetLastError();
  if (is_missing(error)) {
    return std::optional<LockFile>();
  }
  if (!is_refusal(error)) {
    return SysError{path, error_text(error)};
  }
  UniqueDescriptor read_handle(open_handle(path, GENERIC_READ, OPEN_EXISTING));
  if (!read_handle.is_open()) {
    return last_error(path);
  }
  return std::optional<LockFile>(LockFile(std::move(read_handle), path, error_text(error)));
}

Result<bool> LockFile::try_set_lock(LockKind kind) {
  release_lock(descriptor_.get());
  const DWORD error = apply_lock(descriptor_.get(), kind == LockKind::kExclusive);
  if (error == NO_ERROR) {
    return true;
  }
  if (error == ERROR_LOCK_VIOLATION) {
    return false;
  }
  return SysError{path_, error_text(error)};
}

Result<bool> LockFile::still_named() const {
  return names_held_file(descriptor_.get(), path_);
}

void LockFile::release() {
  release_lock(descriptor_.get());
}

}  // namespace fm
