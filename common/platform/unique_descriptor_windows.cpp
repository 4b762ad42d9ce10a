#include <windows.h>

#include "platform/handle_windows.h"
#include "platform/unique_descriptor.h"

namespace fm {

int UniqueDescriptor::close() {
  if (!is_open()) {
    return 0;
  }
  return ::CloseHandle(windows::as_handle(release())) ? 0 : static_cast<int>(::GetLastError());
}

}  // namespace fm
