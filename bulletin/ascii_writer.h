#pragma once

// The plain bulletin: the display file's visible text in 7-bit ASCII, for the
// BBSes and readers that show no colour and no code page 437.

#include <string>

#include "display_codes.h"

namespace fm {

std::string ascii_bulletin(const DisplayText& display_text);

}  // namespace fm
