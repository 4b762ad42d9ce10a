/*
 * localtime_r fills the caller's own buffer, so calls share no result.
 */
#include "local_time.h"

namespace fm {

std::tm local_time(std::time_t moment) {
  std::tm parts{};
  localtime_r(&moment, &parts);
  return parts;
}

}  // namespace fm
