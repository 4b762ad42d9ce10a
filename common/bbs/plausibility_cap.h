#pragma once

// The fastest rate that a connection is believed to carry. A download above it is
// not admitted to the leaderboard: a text file on a compressing modem, or a local
// download, would otherwise hold a place that no real transfer can reach.

#include <cstdint>

namespace fm {

// floor(connect speed x MNP factor / 10) characters per second, worked out in double.
std::int32_t plausibility_cap(float connect_speed, float mnp_factor);
// Whether a rate as the leaderboard stores it is within the cap.
bool within_cap(float rate, std::int32_t cap);

}  // namespace fm
