// Looking at directory entries on Windows. Whether this process may read or write
// an entry is asked of the system by opening it for just that access, which the
// system grants or refuses from the entry's rights without touching its bytes; a
// directory is opened as a directory, for listing or for adding files.

#include <windows.h>

#include "platform/file_status.h"
#include "platform/handle_windows.h"

namespace fm {
namespace {

using windows::wide;

// The system's reason when the entry may not be opened for access, else empty.
std::string open_refusal(const std::wstring& path, DWORD access, DWORD flags) {
  const HANDLE handle =
      ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Another program holding the file without sharing does not take our rights away.
    return error == ERROR_SHARING_VIOLATION ? std::string() : windows::error_text(error);
  }
  ::CloseHandle(handle);
  return {};
}

EntryType type_of_file(const std::wstring& path) {
  const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return EntryType::kRegular;
  }
  const DWORD type = ::GetFileType(handle);
  ::CloseHandle(handle);
  if (type == FILE_TYPE_PIPE) {
    return EntryType::kFifo;
  }
  return type == FILE_TYPE_DISK ? EntryType::kRegular : EntryType::kDevice;
}

}  // namespace

Result<EntryStatus> entry_status(const std::string& path) {
  const std::wstring where = wide(path.empty() ? std::string(".") : path);
  WIN32_FILE_ATTRIBUTE_DATA status{};
  if (!::GetFileAttributesExW(where.c_str(), GetFileExInfoStandard, &status)) {
    const DWORD error = ::GetLastError();
    if (windows::is_missing(error) || error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY) {
      return EntryStatus{};
    }
    return SysError{path, windows::error_text(error)};
  }
  EntryStatus entry;
  if ((status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    entry.type = EntryType::kDirectory;
    entry.read_refusal =
        open_refusal(where, FILE_LIST_DIRECTORY | FILE_TRAVERSE, FILE_FLAG_BACKUP_SEMANTICS);
    entry.readable = entry.read_refusal.empty();
    entry.write_refusal =
        open_refusal(where, FILE_ADD_FILE | FILE_TRAVERSE, FILE_FLAG_BACKUP_SEMANTICS);
    entry.writable = entry.write_refusal.empty();
    return entry;
  }
  entry.type = type_of_file(where);
  entry.size = (static_cast<std::uint64_t>(status.nFileSizeHigh) << 32U) | status.nFileSizeLow;
  entry.read_refusal = open_refusal(where, GENERIC_READ, FILE_ATTRIBUTE_NORMAL);
  entry.readable = entry.read_refusal.empty();
  entry.write_refusal = open_refusal(where, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL);
  entry.writable = entry.write_refusal.empty();
  return entry;
}

std::string access_denied_reason() {
  return windows::error_text(ERROR_ACCESS_DENIED);
}

}  // namespace fm
