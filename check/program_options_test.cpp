#include "program_options.h"

#include "home_check.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fm {
namespace {

constexpr std::array<ProgramUse, 2> kUses{{
    {"", "do the program's own work"},
    {"NODE", "do it for one node"},
}};
constexpr ProgramDescription kProgram{"FMTEST", "FMTEST tests.", kUses, "Details.\n", "0.9"};

struct ArgumentCase {
  std::vector<const char*> arguments;  // after the program name
  std::optional<ProgramOption> option;
};

TEST(ProgramOptions, OnlyACommandLineOfExactlyOneOptionIsAnOption) {
  // The near misses differ in the number of arguments, in case, by a leading blank or by a
  // trailing "=": the match is on the whole argument, byte for byte.
  const ArgumentCase cases[] = {
      {{"--help"}, ProgramOption::kHelp},
      {{"--version"}, ProgramOption::kVersion},
      {{"--check"}, ProgramOption::kCheck},
      {{}, std::nullopt},
      {{"3"}, std::nullopt},
      {{"--help", "3"}, std::nullopt},
      {{"3", "--check"}, std::nullopt},
      {{"--HELP"}, std::nullopt},
      {{"-h"}, std::nullopt},
      {{" --check"}, std::nullopt},
      {{"--check="}, std::nullopt},
  };
  for (const ArgumentCase& c : cases) {
    // No null pointer closes this array, so program_option has to go by argc; {"--help", "3"}
    // gives an argc of 3.
    std::vector<const char*> argv = {"FMTEST"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(program_option(static_cast<int>(argv.size()), argv.data()), c.option)
        << (c.arguments.empty() ? "(none)" : c.arguments.front());
  }
}

TEST(ProgramOptions, HelpListsEveryUseInEightyColumns) {
  const std::string help = help_text(kProgram);
  // Pins the column of the effects: "FMTEST --version" is the longest at 16, so "FMTEST NODE" (11)
  // is followed by 16 - 11 + 2 = 7 blanks.
  EXPECT_TRUE(
      help.starts_with("Usage: FMTEST            do the program's own work\n"
                       "       FMTEST NODE       do it for one node\n"
                       "       FMTEST --check    "))
      << help;
  for (const char* part :
       {"FMTEST --help", "FMTEST --version", "FMTEST tests.", "Details.", "See FMTEST(1)."}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // getline drops the line feed, so 80 counts only what shows. A longer program name widens each
    // usage line, so this result holds for this description.
    EXPECT_LE(line.size(), 80U) << line;
  }
}

TEST(ProgramOptions, TheProgramsOwnCommandLinesGetNoAnswer) {
  const std::array<const char*, 2> argv = {"FMTEST", "3"};
  EXPECT_FALSE(answer_option(2, argv.data(), kProgram, check_home).has_value());
  const std::array<const char*, 2> help = {"FMTEST", "--help"};
  const std::optional<OptionAnswer> answer = answer_option(2, help.data(), kProgram, check_home);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->text, help_text(kProgram));
  EXPECT_EQ(answer->exit_status, 0);
}

}  // namespace
}  // namespace fm
