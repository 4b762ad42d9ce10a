#pragma once

// How TopBoard is started, as its --help tells it.

#include <array>

#include "bbs/banner.h"
#include "program_options.h"

namespace fm {

inline constexpr std::array<ProgramUse, 1> kBulletinUses{{
    {"", "write the leaderboard's bulletin to the display file"},
}};

inline constexpr ProgramDescription kBulletinDescription{
    "TopBoard", "TopBoard turns the leaderboard FASTMOVE.DAT into a bulletin for the BBS.",
    kBulletinUses,
    "Environment: WCNODEID, the node number; HOMEPATH, the BBS home directory,\n"
    "ending in \"/\". It holds FASTMOVE.CFG, FASTMOVE.DAT (the leaderboard) and\n"
    "FASTMOVE.LCK (the lock). The display file goes to the current directory\n"
    "unless OUTPUT names a directory.\n",
    kBulletinBannerVersion};

}  // namespace fm
