#include <unistd.h>

#include <cerrno>

#include "unique_descriptor.h"

namespace fm {

int UniqueDescriptor::close() {
  if (handle_ < 0) {
    return 0;
  }
  // A close interrupted by a signal has still released the descriptor on Linux,
  // so it is never retried.
  return ::close(release()) == 0 ? 0 : errno;
}

}  // namespace fm
