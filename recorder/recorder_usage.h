#pragma once

// How FASTMOVE is started, as its --help tells it.

#include <array>

#include "bbs/banner.h"
#include "program_options.h"

namespace fm {

// The array's size is written out, so adding a use means raising the 2 as well.
inline constexpr std::array<ProgramUse, 2> kRecorderUses{{
    {"", "record the newest call of node WCNODEID"},
    {"NODE", "record every call of node NODE, newest first"},
}};

inline constexpr ProgramDescription kRecorderDescription{
    "FASTMOVE", "FASTMOVE merges the fastest downloads of a BBS node's callers into FASTMOVE.DAT.",
    kRecorderUses,
    "Environment: WCNODEID, the node number; HOMEPATH, the BBS home directory,\n"
    "ending in \"/\". It holds FASTMOVE.CFG, Activity.NNN (the node's activity log),\n"
    "FASTMOVE.DAT (the leaderboard) and FASTMOVE.LCK (the lock).\n",
    kRecorderBannerVersion};

}  // namespace fm
