#pragma once

// The calendar parts of a moment in the local time zone, as the system's
// thread-safe conversion gives them. One file per platform.

#include <ctime>

namespace fm {

std::tm local_time(std::time_t moment);

}  // namespace fm
