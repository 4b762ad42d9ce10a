#pragma once

// A caller's call block as the log generator writes one, newest line first, with
// a chosen number of downloads; shared by the call and merge benchmarks.

#include <cstddef>
#include <string>
#include <vector>

namespace fm::bench {

// The separator line last, as the reverse reader hands the lines over.
std::vector<std::string> sample_call_lines(std::size_t downloads);

}  // namespace fm::bench
