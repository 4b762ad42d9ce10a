// Settling the run context: the node, the home directory, the recorder's mode.

#include "run/run_context.h"

#include <algorithm>

#include "bbs/conversions.h"
#include "bbs/file_name.h"
#include "platform/directory.h"
#include "run/environment_variable.h"
#include "text/text_ops.h"

namespace fm {
namespace {

constexpr std::size_t kNodeNumberLength = 3;
constexpr std::string_view kLogPrefix = "Activity.";

std::string joined_arguments(int argc, const char* const* argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) {
      joined += ' ';
    }
    joined += argv[i];
  }
  return joined;
}

// A positive number on the command line names a node whose whole log is to be walked.
bool names_whole_log(std::string_view tail) {
  return leading_value(tail) > 0;
}

std::string_view recorder_node_text(std::string_view tail, std::string_view wcnodeid) {
  return names_whole_log(tail) ? tail : wcnodeid;
}

}  // namespace

RunEnvironment run_environment() {
  return RunEnvironment{environment_variable("WCNODEID"), environment_variable("HOMEPATH")};
}

std::string command_tail(int argc, const char* const* argv) {
  return upper_case(trim_left(joined_arguments(argc, argv)));
}

std::optional<std::string> node_number(std::string_view node_text) {
  if (node_text.empty()) {
    return std::nullopt;
  }
  return right_part("000" + std::string(node_text), kNodeNumberLength);
}

std::string activity_log_name(std::string_view node) {
  return std::string(kLogPrefix) + std::string(node);
}

std::optional<std::string> activity_log_node(std::string_view name) {
  if (name.size() != kLogPrefix.size() + kNodeNumberLength ||
      !names_match(name.substr(0, kLogPrefix.size()), kLogPrefix)) {
    return std::nullopt;
  }
  const std::string_view node = name.substr(kLogPrefix.size());
  if (has_path_separator(node)) {
    return std::nullopt;
  }
  return std::string(node);
}

std::optional<std::string> node_log_node(std::string_view name) {
  std::optional<std::string> node = activity_log_node(name);
  const auto is_digit = [](char character) { return character >= '0' && character <= '9'; };
  if (!node || !std::all_of(node->begin(), node->end(), is_digit)) {
    return std::nullopt;
  }
  return node;
}

bool begins_as_activity_log(std::string_view name) {
  return names_match(name.substr(0, kLogPrefix.size()), kLogPrefix);
}

std::optional<RecorderContext> resolve_recorder_context(std::string_view tail,
                                                        const RunEnvironment& environment) {
  const std::string_view node_text = recorder_node_text(tail, environment.node_text());
  std::optional<std::string> node = node_number(node_text);
  if (!node) {
    return std::nullopt;
  }
  return RecorderContext{{std::move(*node), std::string(environment.home_text())},
                         names_whole_log(tail) ? RecorderMode::kWholeLog : RecorderMode::kAfterCall,
                         !has_path_separator(node_text)};
}

std::optional<RunContext> resolve_bulletin_context(const RunEnvironment& environment) {
  std::optional<std::string> node = node_number(environment.node_text());
  if (!node) {
    return std::nullopt;
  }
  return RunContext{std::move(*node), std::string(environment.home_text())};
}

}  // namespace fm
