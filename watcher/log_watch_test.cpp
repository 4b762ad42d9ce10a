#include "log_watch.h"

#include <gtest/gtest.h>

namespace fm {
namespace {

using std::chrono::seconds;
using Names = std::vector<std::string>;

// Polls once a second; each step gives the logs that poll finds.
class LogWatchTest : public ::testing::Test {
 protected:
  // The names that settled; those that changed are kept in changed_.
  Names poll(const std::map<std::string, FileStamp>& logs) {
    now_ += seconds(1);
    LogWatch::Changes changes = watch_.poll(logs, now_);
    changed_ = std::move(changes.changed);
    return changes.settled;
  }

  Names changed_;

  LogWatch watch_{seconds(3)};
  LogWatch::Clock::time_point now_;
};

TEST_F(LogWatchTest, AChangeIsTakenOnceItHasStayedForTheSettleTime) {
  EXPECT_EQ(poll({{"Activity.001", {10, 1}}}), Names());  // new to the watch
  EXPECT_EQ(changed_, Names{"Activity.001"});
  EXPECT_EQ(poll({{"Activity.001", {20, 2}}}), Names());  // changed again
  EXPECT_EQ(changed_, Names{"Activity.001"});
  EXPECT_EQ(poll({{"Activity.001", {20, 2}}}), Names());
  EXPECT_EQ(changed_, Names());
  EXPECT_FALSE(watch_.has_settled("Activity.001"));
  EXPECT_EQ(poll({{"Activity.001", {20, 2}}}), Names());
  EXPECT_EQ(poll({{"Activity.001", {20, 2}}}), Names{"Activity.001"});  // 3 s unchanged
  EXPECT_TRUE(watch_.has_settled("Activity.001"));
  EXPECT_EQ(poll({{"Activity.001", {20, 2}}}), Names());  // once per change
  EXPECT_TRUE(watch_.has_settled("Activity.001"));
  EXPECT_EQ(poll({{"Activity.001", {21, 2}}}), Names());
  EXPECT_FALSE(watch_.has_settled("Activity.001"));
  EXPECT_FALSE(watch_.has_settled("Activity.002"));
}

// The positions, not the stamps, tell whether the log gained calls while the watch was down.
TEST_F(LogWatchTest, ALogFoundAtStartIsLookedAtOnceItHasSettled) {
  EXPECT_EQ(poll({{"Activity.001", {10, 1}}}), Names());
  EXPECT_EQ(poll({{"Activity.001", {10, 1}}}), Names());
  EXPECT_EQ(poll({{"Activity.001", {10, 1}}}), Names());
  EXPECT_EQ(poll({{"Activity.001", {10, 1}}}), Names{"Activity.001"});
  EXPECT_EQ(poll({{"Activity.001", {10, 1}}}), Names());
}

TEST_F(LogWatchTest, ALogStillGrowingWaitsAndANewLogCountsAsChanged) {
  EXPECT_EQ(poll({{"Activity.001", {10, 1}}}), Names());
  for (std::uint64_t size = 11; size < 20; ++size) {
    EXPECT_EQ(poll({{"Activity.001", {size, 1}}, {"ACTIVITY.002", {1, 1}}}),
              size == 14 ? Names{"ACTIVITY.002"} : Names());
  }
  EXPECT_EQ(poll({{"Activity.001", {19, 1}}, {"ACTIVITY.002", {1, 1}}}), Names());
  EXPECT_EQ(poll({{"Activity.001", {19, 1}}, {"ACTIVITY.002", {1, 1}}}), Names());
  EXPECT_EQ(poll({{"Activity.001", {19, 1}}, {"ACTIVITY.002", {1, 1}}}), Names{"Activity.001"});
}

TEST_F(LogWatchTest, AModificationTimeAloneIsAChangeAndAVanishedLogIsForgotten) {
  EXPECT_EQ(poll({{"Activity.001", {10, 1}}}), Names());
  EXPECT_EQ(poll({{"Activity.001", {10, 5}}}), Names());
  EXPECT_EQ(poll({}), Names());
  // Back again: new to the watch, so a change.
  EXPECT_EQ(poll({{"Activity.001", {10, 5}}}), Names());
  EXPECT_EQ(poll({{"Activity.001", {10, 5}}}), Names());
  EXPECT_EQ(poll({{"Activity.001", {10, 5}}}), Names());
  EXPECT_EQ(poll({{"Activity.001", {10, 5}}}), Names{"Activity.001"});
}

}  // namespace
}  // namespace fm
