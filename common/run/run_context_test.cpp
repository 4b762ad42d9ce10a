#include "run/run_context.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fm {
namespace {

TEST(CommandTail, JoinsArgumentsTrimsLeftAndUpperCases) {
  struct Case {
    std::vector<const char*> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{"5"}, "5"},
      {{"  12", "x"}, "12 X"},
      {{"", "a"}, "A"},
      {{"3 "}, "3 "},  // trailing blanks stay
      {{"abc", "Zz\xe9"}, "ABC ZZ\xe9"},
      {{"\t7"}, "\t7"},  // only blanks are removed
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"FASTMOVE"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(command_tail(static_cast<int>(argv.size()), argv.data()), c.expected);
  }
}

TEST(NodeNumber, IsTheLastThreeCharactersOfThePaddedText) {
  const std::pair<std::string, std::string> cases[] = {
      {"7", "007"}, {"12", "012"}, {"123", "123"}, {"1234", "234"}, {"12 X", "2 X"}, {"A", "00A"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(node_number(text), expected) << text;
  }
  EXPECT_EQ(node_number(""), std::nullopt);
}

// The names a recorder can be run on: WCNODEID may be any text, but one with a
// path separator names no log.
TEST(ActivityLogNode, TakesThreeCharactersAfterTheDotInAnyCaseButNoSeparator) {
  EXPECT_EQ(activity_log_node(activity_log_name("003")), "003");
  EXPECT_EQ(activity_log_node("ACTIVITY.012"), "012");
  EXPECT_EQ(activity_log_node("activity.abc"), "abc");
  EXPECT_EQ(activity_log_node("Activity. 7 "), " 7 ");
  EXPECT_EQ(activity_log_node("Activity.03"), std::nullopt);
  EXPECT_EQ(activity_log_node("Activity.0003"), std::nullopt);
  EXPECT_EQ(activity_log_node("Actividy.003"), std::nullopt);
  EXPECT_EQ(activity_log_node("Activity.0/3"), std::nullopt);
}

// The logs a watch takes: those the BBS writes for its numbered nodes.
TEST(NodeLogNode, TakesOnlyThreeDigitsAfterTheDot) {
  EXPECT_EQ(node_log_node("ACTIVITY.012"), "012");
  EXPECT_EQ(node_log_node("activity.000"), "000");
  EXPECT_EQ(node_log_node("Activity.bak"), std::nullopt);
  EXPECT_EQ(node_log_node("Activity. 7 "), std::nullopt);
  EXPECT_EQ(node_log_node("Activity.0003"), std::nullopt);
  EXPECT_TRUE(begins_as_activity_log("ACTIVITY.bak"));
  EXPECT_TRUE(begins_as_activity_log("Activity.001.1"));
  EXPECT_FALSE(begins_as_activity_log("Activit"));
}

TEST(RecorderContext, ANumberInTheTailSelectsWholeLogMode) {
  struct Case {
    std::string tail;
    std::string wcnodeid;
    std::optional<std::string> node;
    RecorderMode mode;
    bool names_log = true;
  };
  const Case cases[] = {
      {"", "3", "003", RecorderMode::kAfterCall},
      {"5", "", "005", RecorderMode::kWholeLog},
      {"7", "3", "007", RecorderMode::kWholeLog},
      {"12 X", "", "2 X", RecorderMode::kWholeLog},
      {"5 ", "", "05 ", RecorderMode::kWholeLog},
      {"0", "3", "003", RecorderMode::kAfterCall},
      {"ABC", "3", "003", RecorderMode::kAfterCall},
      {"-4", "12", "012", RecorderMode::kAfterCall},
      {"", "1234", "234", RecorderMode::kAfterCall},
      {"0", "", std::nullopt, RecorderMode::kAfterCall},
      {"ABC", "", std::nullopt, RecorderMode::kAfterCall},
      {"", "", std::nullopt, RecorderMode::kAfterCall},
      // A path separator anywhere in the node text names no log, even one before
      // the node's three characters.
      {"", "3/", "03/", RecorderMode::kAfterCall, false},
      {"5/X", "", "5/X", RecorderMode::kWholeLog, false},
      {"", "a/123", "123", RecorderMode::kAfterCall, false},
      {"7", "a/123", "007", RecorderMode::kWholeLog},
  };
  for (const Case& c : cases) {
    std::optional<RecorderContext> context =
        resolve_recorder_context(c.tail, RunEnvironment{c.wcnodeid, "C:\\BBS\\"});
    ASSERT_EQ(context.has_value(), c.node.has_value()) << "tail '" << c.tail << "'";
    if (context) {
      EXPECT_EQ(context->node, *c.node) << "tail '" << c.tail << "'";
      EXPECT_EQ(context->mode, c.mode) << "tail '" << c.tail << "'";
      EXPECT_EQ(context->node_names_log, c.names_log) << "tail '" << c.tail << "'";
      EXPECT_EQ(context->home, "C:\\BBS\\");
    }
  }
}

TEST(BulletinContext, TakesTheNodeFromTheEnvironmentAlone) {
  std::optional<RunContext> context = resolve_bulletin_context(RunEnvironment{"3", ""});
  ASSERT_TRUE(context.has_value());
  EXPECT_EQ(context->node, "003");
  EXPECT_EQ(context->home, "");
  EXPECT_EQ(resolve_bulletin_context(RunEnvironment{"", "/bbs/"}), std::nullopt);
}

}  // namespace
}  // namespace fm
