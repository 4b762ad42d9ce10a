#pragma once

// The system's own text for the failures that the end-to-end tests bring about,
// as the programs report them. Windows says "path not found" wherever a directory
// on the way is missing or is a file, and for an empty name. One file per platform.

#include <string>

namespace fm::testing {

// A name in a directory that does not exist, or an empty name.
std::string missing_directory_reason();
// A name with a regular file where a directory should be on the way.
std::string file_on_the_way_reason();
// A write into a pipe whose reading end is closed.
std::string broken_pipe_reason();
// A write onto a device that is full (/dev/full, which wine passes through).
std::string device_full_reason();

}  // namespace fm::testing
