#pragma once

// What a leaderboard file holds, as the bulletin maker reads it: its size against
// the 60 records, records whose line end is not CR LF, the leaders of each class,
// entries that the recorder would not admit under today's MNPEXTRA, and entries
// that today's classes file in another class.

#include <cstdint>
#include <string>
#include <string_view>

#include "bbs/speed_class.h"
#include "check_report.h"

namespace fm {

// bytes: the file's first 3420 bytes, or all of a shorter file; size: its whole
// length. The classes are those in force; records whose speed they file in
// another class are named. The findings are labelled with label ("FASTMOVE.DAT").
void check_leaderboard(std::string_view bytes, std::uint64_t size, float mnp_factor,
                       float mnp_extra, const SpeedClasses& classes, const std::string& label,
                       CheckReport& report);

}  // namespace fm
