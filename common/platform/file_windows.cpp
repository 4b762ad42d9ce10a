// Files on Windows: one handle per File, opened so that other programs may go on
// reading, writing, renaming and deleting the file, and positioned reads and
// writes through the offsets of an OVERLAPPED request. The bytes are never
// translated: no line ends are changed and ^Z ends nothing.

#include <windows.h>

#include <algorithm>
#include <limits>

#include "platform/file.h"
#include "platform/handle_windows.h"

namespace fm {
namespace {

using windows::as_handle;
using windows::error_text;
using windows::is_missing;
using windows::is_refusal;
using windows::last_error;
using windows::open_handle;
using windows::opening_error;

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
// One request moves at most this much; a larger one continues where it ended.
constexpr std::size_t kMaxRequest = std::numeric_limits<DWORD>::max();

OVERLAPPED at_offset(std::uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32U);
  return position;
}

}  // namespace

Result<File> File::adopt(NativeHandle handle, std::string path) {
  File file(handle, std::move(path));
  TRY(windows::require_regular(handle, file.path_));
  return file;
}

Result<File> File::open_read(const std::string& path) {
  const NativeHandle handle = open_handle(path, GENERIC_READ, OPEN_EXISTING);
  if (handle == kNoHandle) {
    return opening_error(path, ::GetLastError());
  }
  return adopt(handle, path);
}

Result<std::optional<File>> File::open_update_if_present(const std::string& path) {
  const NativeHandle handle = open_handle(path, kReadWrite, OPEN_EXISTING);
  if (handle == kNoHandle) {
    const DWORD error = ::GetLastError();
    if (is_missing(error)) {
      return std::optional<File>();
    }
    return opening_error(path, error);
  }
  return std::optional<File>(TRY(adopt(handle, path)));
}

Result<std::optional<File>> File::open_present(const std::string& path) {
  NativeHandle handle = open_handle(path, GENERIC_READ, OPEN_EXISTING);
  DWORD error = handle == kNoHandle ? ::GetLastError() : NO_ERROR;
  if (handle == kNoHandle && is_refusal(error)) {
    handle = open_handle(path, GENERIC_WRITE, OPEN_EXISTING);
    error = handle == kNoHandle ? ::GetLastError() : NO_ERROR;
  }
  // A missing directory on the way (the home directory) is a failure, not a
  // missing file.
  if (handle == kNoHandle && error == ERROR_FILE_NOT_FOUND) {
    return std::optional<File>();
  }
  if (handle == kNoHandle) {
    return opening_error(path, error);
  }
  return std::optional<File>(TRY(adopt(handle, path)));
}

namespace {

FileIdentity identity_from(const BY_HANDLE_FILE_INFORMATION& information) {
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32U) | information.nFileIndexLow};
}

}  // namespace

Result<FileIdentity> File::identity() const {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(as_handle(descriptor_.get()), &information)) {
    return last_error(path_);
  }
  return identity_from(information);
}

Result<std::optional<FileIdentity>> identity_of(const std::string& path) {
  const UniqueDescriptor named(open_handle(path, 0, OPEN_EXISTING));
  if (!named.is_open()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
      return std::optional<FileIdentity>();
    }
    return SysError{path, error_text(error)};
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(as_handle(named.get()), &information)) {
    return last_error(path);
  }
  return std::optional<FileIdentity>(identity_from(information));
}

Result<std::uint64_t> File::size() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(as_handle(descriptor_.get()), &size)) {
    return last_error(path_);
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

Result<std::size_t> File::read_at(std::uint64_t offset, std::span<char> buffer) const {
  OVERLAPPED position = at_offset(offset);
  DWORD count = 0;
  const auto wanted = static_cast<DWORD>(std::min(buffer.size(), kMaxRequest));
  if (!::ReadFile(as_handle(descriptor_.get()), buffer.data(), wanted, &count, &position)) {
    if (::GetLastError() == ERROR_HANDLE_EOF) {
      return std::size_t{0};
    }
    return last_error(path_);
  }
  return static_cast<std::size_t>(count);
}

Status File::write_at(std::uint64_t offset, std::string_view data) {
  while (!data.empty()) {
    OVERLAPPED position = at_offset(offset);
    DWORD count = 0;
    const auto wanted = static_cast<DWORD>(std::min(data.size(), kMaxRequest));
    if (!::WriteFile(as_handle(descriptor_.get()), data.data(), wanted, &count, &position)) {
      return last_error(path_);
    }
    if (count == 0) {
      // No progress and no reason given: report it as a failure to write.
      return SysError{path_, error_text(ERROR_WRITE_FAULT)};
    }
    data.remove_prefix(count);
    offset += count;
  }
  return ok_status();
}

Status File::sync() {
  if (!::FlushFileBuffers(as_handle(descriptor_.get()))) {
    return last_error(path_);
  }
  return ok_status();
}

Status File::close() {
  if (const int error = descriptor_.close(); error != 0) {
    return SysError{path_, error_text(static_cast<DWORD>(error))};
  }
  return ok_status();
}

Status remove_file(const std::string& path) {
  if (!::DeleteFileW(windows::wide(path).c_str())) {
    return last_error(path);
  }
  return ok_status();
}

Status remove_file_if_present(const std::string& path) {
  if (!::DeleteFileW(windows::wide(path).c_str()) && !is_missing(::GetLastError())) {
    return last_error(path);
  }
  return ok_status();
}

// Windows reads ahead by itself on a file read in order; there is nothing to ask.
void File::advise_will_read(std::uint64_t, std::uint64_t) const {}

}  // namespace fm
