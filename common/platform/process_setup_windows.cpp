// A Windows program may start with no standard handle at all (run from a service
// or a scheduler with nothing attached): such a handle is set to the NUL device,
// so that writes to it go nowhere instead of failing. The error stream is put in
// binary mode, so that its lines end as they do on every other system. The system's
// own error boxes are turned off: no one sits at a BBS machine to close them.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <cstdio>

#include "platform/handle_windows.h"
#include "platform/process_setup.h"

namespace fm {
namespace {

constexpr const char* kNullDevice = "NUL";

bool is_missing_handle(HANDLE handle) {
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

Status open_on_null_device(DWORD which) {
  const NativeHandle handle =
      windows::open_handle(kNullDevice, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (handle == kNoHandle) {
    return windows::last_error(kNullDevice);
  }
  // The process keeps the handle for as long as it runs, as it would its own.
  if (!::SetStdHandle(which, windows::as_handle(handle))) {
    return windows::last_error(kNullDevice);
  }
  return ok_status();
}

}  // namespace

Status prepare_process() {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  constexpr std::array<DWORD, 3> kStandardHandles = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                                                     STD_ERROR_HANDLE};
  for (const DWORD which : kStandardHandles) {
    if (is_missing_handle(::GetStdHandle(which))) {
      TRY(open_on_null_device(which));
    }
  }
  static_cast<void>(::_setmode(::_fileno(stderr), _O_BINARY));
  return ok_status();
}

}  // namespace fm
