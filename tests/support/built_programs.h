#pragma once

// The two programs of this build, launched as the BBS launches them.

#include <string>
#include <vector>

#include "program_run.h"

namespace fm::testing {

// Paths of the built FASTMOVE and TopBoard.
std::string recorder_binary();
std::string bulletin_binary();

// FASTMOVE on a node: WCNODEID and HOMEPATH set, the arguments as its command line.
ProgramLaunch recorder_launch(const std::string& home, int node,
                              std::vector<std::string> arguments = {});
// TopBoard on node 1 in the given working directory.
ProgramLaunch bulletin_launch(const std::string& home, const std::string& working_directory);

}  // namespace fm::testing
