#include "bbs/plausibility_cap.h"

#include "bbs/conversions.h"

namespace fm {

std::int32_t plausibility_cap(float connect_speed, float mnp_factor) {
  return floor_whole(static_cast<double>(connect_speed) * static_cast<double>(mnp_factor) / 10);
}

bool within_cap(float rate, std::int32_t cap) {
  return !(static_cast<double>(rate) > cap);
}

}  // namespace fm
