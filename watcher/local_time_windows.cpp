/*
 * localtime_s takes the result first here, the reverse of localtime_r.
 */
#include "local_time.h"

namespace fm {

std::tm local_time(std::time_t moment) {
  std::tm parts{};
  localtime_s(&parts, &moment);
  return parts;
}

}  // namespace fm
