#include "program_options.h"

#include <algorithm>
#include <array>
#include <vector>

#include "check_report.h"
#include "run/version.h"

namespace fm {
namespace {

struct OptionName {
  std::string_view text;
  ProgramOption option;
};
// Kept in step with kOptionUses by hand: a name entered only here works but is missing from the
// help, and one entered only there is shown but not recognised.
constexpr std::array<OptionName, 3> kOptionNames{{
    {"--check", ProgramOption::kCheck},
    {"--help", ProgramOption::kHelp},
    {"--version", ProgramOption::kVersion},
}};

constexpr std::array<ProgramUse, 3> kOptionUses{{
    {"--check", "look at the environment and the home directory"},
    {"--help", "show this help"},
    {"--version", "show the version"},
}};

constexpr std::string_view kCheckDetails =
    "--check prints one finding a line, then a summary; its exit status is 0 when\n"
    "nothing is wrong and 1 when something is.\n";

std::string command(std::string_view name, std::string_view arguments) {
  // Without arguments no blank is added, so the widths measured in help_text count only what
  // shows.
  return arguments.empty() ? std::string(name) : std::string(name) + " " + std::string(arguments);
}

}  // namespace

std::optional<ProgramOption> program_option(int argc, const char* const* argv) {
  // argc counts the program name too, so 2 means exactly one argument, and argv[1] is read only
  // after this test.
  if (argc != 2) {
    return std::nullopt;
  }
  const std::string_view argument = argv[1];
  for (const OptionName& name : kOptionNames) {
    if (argument == name.text) {
      return name.option;
    }
  }
  return std::nullopt;
}

std::string help_text(const ProgramDescription& program) {
  // The program's own uses go first, so its first one stands behind "Usage: ".
  std::vector<ProgramUse> uses(program.uses.begin(), program.uses.end());
  uses.insert(uses.end(), kOptionUses.begin(), kOptionUses.end());
  std::size_t width = 0;
  for (const ProgramUse& use : uses) {
    width = std::max(width, command(program.name, use.arguments).size());
  }
  std::string text;
  for (std::size_t index = 0; index < uses.size(); ++index) {
    const std::string line = command(program.name, uses[index].arguments);
    text += index == 0 ? "Usage: " : "       ";
    // width is the maximum over these same lines, so the subtraction cannot wrap below zero. With
    // "FMTEST --version" (16) as the longest, "FMTEST" (6) gets 16 - 6 + 2 = 12 blanks.
    text +=
        line + std::string(width - line.size() + 2, ' ') + std::string(uses[index].effect) + "\n";
  }
  // details has to end with its own line feed; the one added here then makes the empty line before
  // the --check text.
  text += "\n" + std::string(program.summary) + "\n\n" + std::string(program.details) + "\n" +
          std::string(kCheckDetails) + "See " + std::string(program.name) + "(1).\n";
  return text;
}

std::string version_text(const ProgramDescription& program) {
  std::string text = std::string(program.name) + " (" + std::string(kPackageName) + ") " +
                     std::string(kPackageVersion) + "\n";
  if (!program.banner_version.empty()) {
    text += "Package version " + std::string(kPackageVersion) + "; " + std::string(program.name) +
            "'s own version, which its banner shows: " + std::string(program.banner_version) + "\n";
  }
  return text;
}

std::optional<OptionAnswer> answer_option(int argc, const char* const* argv,
                                          const ProgramDescription& program, HomeLook look) {
  const std::optional<ProgramOption> option = program_option(argc, argv);
  if (!option) {
    return std::nullopt;
  }
  switch (*option) {
    case ProgramOption::kHelp:
      return OptionAnswer{help_text(program), 0};
    case ProgramOption::kVersion:
      return OptionAnswer{version_text(program), 0};
    case ProgramOption::kCheck: {
      const CheckReport report = look(run_environment());
      return OptionAnswer{report_text(report), report.exit_status()};
    }
  }
  return std::nullopt;
}

}  // namespace fm
