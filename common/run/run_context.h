#pragma once

// The few facts every run settles first: node and home directory, and for the
// recorder its mode and whether its node text can name an activity log.

#include <optional>
#include <string>
#include <string_view>

namespace fm {

// The two variables the BBS hands every program, as the process has them: each
// unset (nullopt) or set, perhaps to an empty text. The programs read an unset one
// as empty; --check tells the two apart.
struct RunEnvironment {
  std::optional<std::string> wcnodeid;
  std::optional<std::string> homepath;

  std::string_view node_text() const { return wcnodeid ? std::string_view(*wcnodeid) : ""; }
  std::string_view home_text() const { return homepath ? std::string_view(*homepath) : ""; }
};

// WCNODEID and HOMEPATH of this process: the one place a program reads them.
RunEnvironment run_environment();

struct RunContext {
  std::string node;  // three characters, '007'
  std::string home;  // HOMEPATH exactly, used as a plain prefix
};

enum class RecorderMode { kAfterCall, kWholeLog };

struct RecorderContext : RunContext {
  RecorderMode mode = RecorderMode::kAfterCall;
  // False when the node text holds a path separator: it would lead out of the
  // home directory, so it names no activity log.
  bool node_names_log = true;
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

// The node of a log that the BBS writes for one of its nodes, whose numbers are
// digits: 'ACTIVITY.003' gives '003'; nullopt for 'Activity.bak' and any other name.
std::optional<std::string> node_log_node(std::string_view name);
// Whether the name begins as an activity log's does, "Activity." in any case,
// whatever follows: 'Activity.bak' does.
bool begins_as_activity_log(std::string_view name);

// The recorder's node text is the command tail when its leading value is above 0
// (whole-log mode), else WCNODEID. nullopt means no node number is known: the
// node-number stop follows.
std::optional<RecorderContext> resolve_recorder_context(std::string_view tail,
                                                        const RunEnvironment& environment);
std::optional<RunContext> resolve_bulletin_context(const RunEnvironment& environment);

}  // namespace fm
