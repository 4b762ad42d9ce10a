#pragma once

// What the Windows file, lock and directory code share: UTF-8 paths made wide for
// the system, files opened with every sharing mode, and the system's own text for
// a failure.

#include <windows.h>

#include <string>

#include "platform/unique_descriptor.h"
#include "run/result.h"

namespace fm::windows {

// A system file is always a regular file: a directory or a device at its name is
// reported with this reason.
inline constexpr const char* kNotRegularFile = "Not a regular file";

std::wstring wide(const std::string& text);
std::string utf8(const std::wstring& text);

// The system's message for an error code, its trailing line end trimmed.
std::string error_text(DWORD code);
inline SysError last_error(const std::string& path) {
  return SysError{path, error_text(::GetLastError())};
}

inline HANDLE as_handle(NativeHandle handle) {
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}
inline NativeHandle as_native(HANDLE handle) {
  return reinterpret_cast<NativeHandle>(handle);
}

// The file opened with access, created or not as disposition says, or kNoHandle
// with the last error set. Other programs may read, write, rename and delete it
// meanwhile, as they may on POSIX systems; the bytes are never translated.
NativeHandle open_handle(const std::string& path, DWORD access, DWORD disposition);

// The name does not lead to a file: the file or a directory on its way is missing.
bool is_missing(DWORD code);
// The open was refused for want of rights, not because the name is wrong.
bool is_refusal(DWORD code);

// Why opening path failed with code: the system's reason, unless the name stands
// for a directory, which is what the report then says.
SysError opening_error(const std::string& path, DWORD code);

// Accepts a handle from open_handle only when it is a file on a disk, not a
// console, printer port, pipe or other device.
Status require_regular(NativeHandle handle, const std::string& path);

}  // namespace fm::windows
