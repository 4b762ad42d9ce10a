#pragma once

// How FMWATCH names itself for --version.

#include "program_options.h"

namespace fm {

inline constexpr ProgramDescription kWatcherDescription{
    "FMWATCH", "FMWATCH plays the BBS's after-call event from the host.", {}, "", ""};

}  // namespace fm
