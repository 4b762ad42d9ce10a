#pragma once

// The bulletin as one web page: a captioned table per shown class, in the colours
// of the PC palette, readable on a phone, with no script and nothing fetched.

#include <string>

#include "listing.h"

namespace fm {

std::string html_bulletin(const Listing& listing);

}  // namespace fm
