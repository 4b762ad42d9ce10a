#pragma once

// How FMWATCH is started, as its --help tells it.

#include <array>

#include "program_options.h"

namespace fm {

inline constexpr std::array<ProgramUse, 1> kWatcherUses{{
    {"[OPTION]...", "take each call the BBS logs, as it logs it"},
}};

inline constexpr ProgramDescription kWatcherDescription{
    "FMWATCH", "FMWATCH plays the BBS's after-call event from the host.", kWatcherUses,
    "Watches the activity logs of the BBS home directory (HOMEPATH) and, for each\n"
    "call the BBS appends, does what FASTMOVE and TopBoard would do from the BBS's\n"
    "after-call event: merges the call's downloads into FASTMOVE.DAT and makes the\n"
    "bulletin. How far each log was taken is kept in FMWATCH.POS in the home\n"
    "directory, so calls logged while the watch is down are taken at its start.\n"
    "\n"
    "Options of the watch:\n"
    "  --settle SECONDS  how long a log must stay unchanged after it changed before\n"
    "                    its last call is taken (default 5; decimals allowed);\n"
    "                    a call that the next block follows is taken at once\n"
    "  --poll SECONDS    how often the home directory is looked at (default 1)\n"
    "  --no-bulletin     merge only; do not make the bulletin\n"
    "\n"
    "The bulletin goes where TopBoard started in this directory would put it.\n"
    "SIGINT, SIGTERM or SIGHUP ends the watch after the step in hand.\n",
    ""};

}  // namespace fm
