// The lock directory on Windows: CreateDirectoryW, an exclusive create of the
// owner record, and who this process is as the system tells it.

#include <windows.h>

#include <array>

#include "platform/handle_windows.h"
#include "platform/lock_directory.h"
#include "platform/unique_descriptor.h"

namespace fm {
namespace {

using windows::as_handle;
using windows::last_error;
using windows::wide;

constexpr DWORD kLongestRecord = 1024;

// A process's creation time, which tells it from a later one given its number.
std::string start_of(HANDLE process) {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  if (::GetProcessTimes(process, &created, &exited, &kernel, &user) == 0) {
    return "";
  }
  return std::to_string((std::uint64_t{created.dwHighDateTime} << 32U) | created.dwLowDateTime);
}

bool is_missing_entry(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

}  // namespace

LockOwner this_process_owner() {
  std::array<wchar_t, MAX_COMPUTERNAME_LENGTH + 1> name{};
  DWORD length = static_cast<DWORD>(name.size());
  std::string machine;
  if (::GetComputerNameW(name.data(), &length) != 0) {
    machine = windows::utf8(std::wstring(name.data(), length));
  }
  // No boot is named: a process number of an earlier boot is told apart by its
  // start, which no process of this boot shares.
  const long process = static_cast<long>(::GetCurrentProcessId());
  return LockOwner{machine, "", process, start_of(::GetCurrentProcess()), ""};
}

bool local_process_gone(const LockOwner& owner) {
  HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(owner.process));
  if (process == nullptr) {
    return ::GetLastError() == ERROR_INVALID_PARAMETER;
  }
  DWORD code = 0;
  const bool ended = ::GetExitCodeProcess(process, &code) != 0 && code != STILL_ACTIVE;
  const std::string start = start_of(process);
  ::CloseHandle(process);
  return ended || (!start.empty() && !owner.start.empty() && start != owner.start);
}

namespace lock_directory_ops {

Result<bool> make(const std::string& path) {
  if (::CreateDirectoryW(wide(path).c_str(), nullptr) != 0) {
    return true;
  }
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    return false;
  }
  return last_error(path);
}

void fit_directory(const std::string&) {}

Result<bool> remove_empty(const std::string& path) {
  if (::RemoveDirectoryW(wide(path).c_str()) != 0) {
    return true;
  }
  const DWORD error = ::GetLastError();
  if (is_missing_entry(error)) {
    return true;
  }
  if (error == ERROR_DIR_NOT_EMPTY) {
    return false;
  }
  return last_error(path);
}

Status rename_directory(const std::string& from, const std::string& to) {
  if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), 0) == 0) {
    return last_error(from);
  }
  return ok_status();
}

Result<bool> move_into_place(const std::string& from, const std::string& to) {
  if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(), 0) != 0) {
    return true;
  }
  const DWORD error = ::GetLastError();
  // A name missing at the source (no spare yet) or taken at the target: not moved.
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS || error == ERROR_DIR_NOT_EMPTY ||
      error == ERROR_ACCESS_DENIED || is_missing_entry(error)) {
    return false;
  }
  return last_error(to);
}

Status require_directory(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return is_missing_entry(::GetLastError()) ? ok_status() : Status(last_error(path));
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return SysError{path, windows::error_text(ERROR_DIRECTORY)};
  }
  return ok_status();
}

Result<bool> create_record(const std::string& path, const std::string& text) {
  const NativeHandle handle = windows::open_handle(path, GENERIC_WRITE, CREATE_NEW);
  if (handle == kNoHandle) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || is_missing_entry(error)) {
      return false;
    }
    return last_error(path);
  }
  UniqueDescriptor created(handle);
  DWORD written = 0;
  if (::WriteFile(as_handle(created.get()), text.data(), static_cast<DWORD>(text.size()), &written,
                  nullptr) == 0 ||
      written != text.size()) {
    const SysError error = last_error(path);
    created = UniqueDescriptor();
    ::DeleteFileW(wide(path).c_str());
    return error;
  }
  return true;
}

Result<std::optional<std::string>> read_record(const std::string& path) {
  const NativeHandle handle = windows::open_handle(path, GENERIC_READ, OPEN_EXISTING);
  if (handle == kNoHandle) {
    if (is_missing_entry(::GetLastError())) {
      return std::optional<std::string>();
    }
    return last_error(path);
  }
  UniqueDescriptor opened(handle);
  std::string text(kLongestRecord, '\0');
  DWORD read = 0;
  if (::ReadFile(as_handle(opened.get()), text.data(), kLongestRecord, &read, nullptr) == 0) {
    return last_error(path);
  }
  text.resize(read);
  return std::optional<std::string>(std::move(text));
}

Result<std::optional<std::int64_t>> modified_ns(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data) == 0) {
    if (is_missing_entry(::GetLastError())) {
      return std::optional<std::int64_t>();
    }
    return last_error(path);
  }
  const std::uint64_t ticks = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32U) |
                              data.ftLastWriteTime.dwLowDateTime;
  constexpr std::int64_t kNanosecondsPerTick = 100;
  return std::optional<std::int64_t>(static_cast<std::int64_t>(ticks) * kNanosecondsPerTick);
}

}  // namespace lock_directory_ops
}  // namespace fm
