#include "watch_options.h"

#include <gtest/gtest.h>

namespace fm {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(WatchOptions, DefaultsAndEveryOption) {
  const auto defaults = std::get<WatchOptions>(parse_watch_command({}));
  EXPECT_EQ(defaults.settle, seconds(5));
  EXPECT_EQ(defaults.poll, seconds(1));
  EXPECT_TRUE(defaults.make_bulletin);

  const auto set = std::get<WatchOptions>(
      parse_watch_command({"--settle", "0.25", "--no-bulletin", "--poll", "2"}));
  EXPECT_EQ(set.settle, milliseconds(250));
  EXPECT_EQ(set.poll, seconds(2));
  EXPECT_FALSE(set.make_bulletin);
}

TEST(WatchOptions, UsageErrorsSayWhatIsWrong) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--settle"}, "--settle needs a number of seconds"},
      {{"--poll", "soon"}, "--poll soon: not a number of seconds above 0"},
      {{"--poll", "0"}, "--poll 0: not a number of seconds above 0"},
      {{"--settle", "-1"}, "--settle -1: not a number of seconds above 0"},
      {{"--settle", "5s"}, "--settle 5s: not a number of seconds above 0"},
      {{"3"}, "unknown option 3; try --help"},
      {{"--settle", "1", "--help"}, "--help stands alone on the command line"},
  };
  for (const auto& c : cases) {
    const WatchCommand command = parse_watch_command(c.arguments);
    ASSERT_TRUE(std::holds_alternative<UsageError>(command)) << c.message;
    EXPECT_EQ(std::get<UsageError>(command).message, c.message);
  }
}

}  // namespace
}  // namespace fm
