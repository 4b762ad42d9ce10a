/*
 * Describes how to start the two built programs without starting them, so a test can still change
 * a launch, such as its output channel, before running it.
 */
#include "built_programs.h"

#include <utility>

namespace fm::testing {

std::string recorder_binary() {
  // The build must define this macro, and TOPBOARD_BINARY below, as the program's path.
  return FASTMOVE_BINARY;
}

std::string bulletin_binary() {
  return TOPBOARD_BINARY;
}

ProgramLaunch recorder_launch(const std::string& home, int node,
                              std::vector<std::string> arguments) {
  ProgramLaunch launch;
  launch.binary = recorder_binary();
  launch.arguments = std::move(arguments);
  launch.environment = {{"WCNODEID", std::to_string(node)}, {"HOMEPATH", home}};
  return launch;
}

ProgramLaunch bulletin_launch(const std::string& home, const std::string& working_directory) {
  ProgramLaunch launch;
  launch.binary = bulletin_binary();
  launch.environment = {{"WCNODEID", "1"}, {"HOMEPATH", home}};
  launch.working_directory = working_directory;
  return launch;
}

}  // namespace fm::testing
