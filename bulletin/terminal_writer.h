#pragma once

// The bulletin for terminals that take ANSI sequences: the display file with the
// codes the listing placed turned into the sequences that show the same colours and
// clear the screen, in code page 437 or in UTF-8. Text between them is shown as the
// BBS shows it.

#include <string>

#include "display_codes.h"

namespace fm {

// Code page 437 bytes, for the ANSI files that every BBS shows.
std::string ansi_bulletin(const DisplayText& display_text);

// The same with every byte above 127 as its Unicode character, for UTF-8 terminals.
std::string utf8_bulletin(const DisplayText& display_text);

}  // namespace fm
