// The console on Windows. Standard output is a terminal when it is a console that
// takes ANSI sequences (virtual terminal processing); a console that cannot be set
// to take them, like a file, a pipe or the NUL device, gets plain output. Text for
// a console goes through WriteConsoleW, which shows UTF-8 whatever the console's
// code page, unless that code page is 437: then the raw bytes show as they are.

#include <windows.h>

#include "platform/handle_windows.h"
#include "platform/terminal.h"

namespace fm {
namespace {

constexpr UINT kCodePage437 = 437;

HANDLE output_handle() {
  return ::GetStdHandle(STD_OUTPUT_HANDLE);
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

bool console_takes_raw_cp437(HANDLE handle) {
  return is_console(handle) && ::GetConsoleOutputCP() == kCodePage437;
}

SysError output_failure(DWORD code) {
  return SysError{"standard output", windows::error_text(code)};
}

// Each write that reaches the console holds whole UTF-8 sequences: the console
// writer hands over a character's bytes together.
Status write_console(HANDLE handle, std::string_view bytes) {
  std::wstring text = windows::wide(std::string(bytes));
  std::wstring_view rest(text);
  while (!rest.empty()) {
    DWORD written = 0;
    if (!::WriteConsoleW(handle, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr)) {
      return output_failure(::GetLastError());
    }
    if (written == 0) {
      return output_failure(ERROR_WRITE_FAULT);
    }
    rest.remove_prefix(written);
  }
  return ok_status();
}

Status write_bytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return output_failure(::GetLastError());
    }
    if (written == 0) {
      return output_failure(ERROR_WRITE_FAULT);
    }
    bytes.remove_prefix(written);
  }
  return ok_status();
}

}  // namespace

bool standard_output_is_terminal() {
  const HANDLE handle = output_handle();
  DWORD mode = 0;
  if (!::GetConsoleMode(handle, &mode)) {
    return false;
  }
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

// Only a console says which character set it shows; a file or a pipe gets UTF-8,
// as on any system whose locale is not set to code page 437.
bool locale_is_cp437() {
  return console_takes_raw_cp437(output_handle());
}

Status write_standard_output(std::string_view bytes) {
  const HANDLE handle = output_handle();
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return output_failure(ERROR_INVALID_HANDLE);
  }
  if (is_console(handle) && !console_takes_raw_cp437(handle)) {
    return write_console(handle, bytes);
  }
  return write_bytes(handle, bytes);
}

}  // namespace fm
