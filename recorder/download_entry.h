#pragma once

// A download line turned into the leaderboard entry it competes with: protocol
// name and rate taken from the line, a rate the line cannot have carried blanked.

#include <cstdint>
#include <string>
#include <string_view>

#include "call.h"
#include "leaderboard_file.h"

namespace fm {

// The text after ") via" up to the character in front of the next "(":
// ') via Zmodem (' gives 'Zmodem'. Without a "(" the whole remaining text.
std::string protocol_name(std::string_view download_line);
// The text after "CPS =" and one more character up to the next ")": 'CPS = 1650)'
// gives '1650'. Without a ")" the whole remaining text.
std::string rate_text(std::string_view download_line);

// The fastest rate in characters per second that a connection is believed to carry.
std::int32_t plausibility_cap(float connect_speed, float mnp_factor);

// The 55 columns: rate 5, MNP flag 1, protocol 12, caller 32, speed 5.
Entry make_entry(std::string_view rate_text, MnpFlag mnp_flag, std::string_view protocol,
                 std::string_view caller_name, std::string_view speed_text);

struct Candidate {
  Entry entry;
  float rate = 0;  // 0 when the rate text was blanked or holds no number
};

Candidate download_candidate(std::string_view download_line, const Call& call, float mnp_factor);

}  // namespace fm
