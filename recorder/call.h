#pragma once

// How the recorder reports a caller's call: a line naming the caller and the
// connection, then the numbered download list, with the cursor left at the start
// of the list so the leaderboard merge prints over it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/call_block.h"
#include "bbs/logged_call.h"
#include "bbs/number_texts.h"
#include "console/console.h"
#include "run/run_context.h"

namespace fm {

// 'Last Caller was John Smith at 14400MNP with 2 Downloads to Check.' padded or cut
// to 78 columns; "Last " only in after-call mode.
std::string report_line(const Call& call, RecorderMode mode);

// A download's number in the list as the picture "##)" shows it: ' 7)', '12)'.
std::string list_number(std::size_t number);

// One line of the download list: its number as "##)", then the line from column 13.
void write_download_list_line(Console& console, std::size_t number, std::string_view download);

// The report line, the download list in colour 7 on 0, and the cursor moved back
// up to the row of the first list line.
void print_call_report(Console& console, const Call& call, RecorderMode mode,
                       NumberTexts& number_texts);

}  // namespace fm
