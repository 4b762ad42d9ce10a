#pragma once

// The bulletin for programs: one JSON document with the options in force and,
// per shown class, its leaders with their figures as numbers.

#include <string>

#include "listing.h"

namespace fm {

std::string json_bulletin(const Listing& listing);

}  // namespace fm
