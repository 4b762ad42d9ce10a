// The lock file's name, the same on every system.

#include "lock.h"

namespace fm {

std::string lock_path(const std::string& home) {
  return home + "FASTMOVE.LCK";
}

}  // namespace fm
