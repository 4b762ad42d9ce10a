#pragma once

// The few facts every run settles first: node, home directory, recorder mode;
// and the existence probe.

#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace fm {

enum class RecorderMode { kAfterCall, kWholeLog };

struct RunContext {
  std::string node;  // three characters, '007'
  std::string home;  // HOMEPATH exactly, used as a plain prefix
  RecorderMode mode = RecorderMode::kAfterCall;
};

// The command tail: arguments joined by single blanks, leading blanks removed,
// a-z upper-cased.
std::string command_tail(int argc, const char* const* argv);

// Last three characters of "000" + node_text; nullopt when node_text is empty.
std::optional<std::string> node_number(std::string_view node_text);

// The name of a node's activity log: 'Activity.007'.
std::string activity_log_name(std::string_view node);

// The node of an activity log's name when the recorder can be run on that log:
// the name in any case, three characters after the dot, none of them a path
// separator (a node text with one names no log). 'ACTIVITY.003' gives '003' and
// 'Activity.abc' gives 'abc', since WCNODEID may hold any text; nullopt for any
// other name.
std::optional<std::string> activity_log_node(std::string_view name);

// The recorder's node text: the command tail when its leading value is above 0
// (whole-log mode), else WCNODEID.
std::string_view recorder_node_text(std::string_view tail, std::string_view wcnodeid);

// nullopt means no node number is known: the node-number stop follows.
std::optional<RunContext> resolve_recorder_context(std::string_view tail, std::string_view wcnodeid,
                                                   std::string_view homepath);
std::optional<RunContext> resolve_bulletin_context(std::string_view wcnodeid,
                                                   std::string_view homepath);

// Whether the file exists with a length above 0. An empty file is deleted; a
// missing one stays missing, since nothing is created to look for it.
Result<bool> probe(const std::string& path);
// The probe as a step: the given stop when the file is missing.
StepStatus require_present(const std::string& path, Stop missing);

}  // namespace fm
