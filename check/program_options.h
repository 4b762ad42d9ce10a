#pragma once

// The options that every program of the package answers instead of its own work:
// --help, --version and --check. Only a command line of exactly one of them is an
// option; the BBS never passes one, and any other command tail stays the
// program's own, so "FASTMOVE 3" is still a whole-log run of node 3.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "check_report.h"
#include "run/run_context.h"

namespace fm {

// One way of starting the program for its own work: "NODE", and what it does.
struct ProgramUse {
  std::string_view arguments;
  std::string_view effect;
};

struct ProgramDescription {
  std::string_view name;             // "FASTMOVE"
  std::string_view summary;          // what the program does, one sentence
  std::span<const ProgramUse> uses;  // its own command lines
  std::string_view details;          // what else the help says, whole lines
  std::string_view banner_version;   // the version its banner shows; "" when it has none
};

enum class ProgramOption { kHelp, kVersion, kCheck };

// The option a command line consists of, if it is one.
std::optional<ProgramOption> program_option(int argc, const char* const* argv);

std::string help_text(const ProgramDescription& program);
// "TopBoard (fastmove) 1.7", the version the project declares, then for a program
// with a banner a line telling that number from the banner's.
std::string version_text(const ProgramDescription& program);

// What the program writes to standard output for an option, and its exit status.
struct OptionAnswer {
  std::string text;
  int exit_status = 0;
};

// A program's look at its environment and home directory for --check.
using HomeLook = CheckReport (*)(const RunEnvironment& environment);

// The answer to the option the command line is; nullopt when it is none, and the
// program does its own work. --check takes look to the process's environment.
std::optional<OptionAnswer> answer_option(int argc, const char* const* argv,
                                          const ProgramDescription& program, HomeLook look);

}  // namespace fm
