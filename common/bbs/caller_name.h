#pragma once

// Who a call header line of the activity log names: the caller, from column 7 up
// to the first " [". A header line without one names no caller, and its block is
// no caller's call. The recorder reports the name in its own casing; a look at
// the home directory names the newest caller the same way.

#include <optional>
#include <string>
#include <string_view>

namespace fm {

// The name as the header line has it, a part of the line; nullopt when no " ["
// stands at or after column 7.
std::optional<std::string_view> logged_caller_name(std::string_view header_line);

// The caller's name as the report shows it; nullopt when the line names no caller.
std::optional<std::string> caller_name(std::string_view header_line);

// Lower case after the first character, then a capital after the first blank (or
// at the start when there is no blank): 'JOHN VAN DER BERG' gives 'John Van der berg'.
std::string name_casing(std::string_view name);
// The same into cased, whose storage is reused.
void name_casing(std::string_view name, std::string& cased);

}  // namespace fm
