#include <unistd.h>

#include <cerrno>

#include "platform/unique_descriptor.h"

namespace fm {

int UniqueDescriptor::close() {
  if (!is_open()) {
    return 0;
  }
  // A close interrupted by a signal has still released the descriptor on Linux,
  // so it is never retried.
  return ::close(static_cast<int>(release())) == 0 ? 0 : errno;
}

}  // namespace fm
