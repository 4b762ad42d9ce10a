/*
 * Checks on one thread how a wait ends, then has two threads hold each other back through a pair
 * of counts.
 */
#include "stage_progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace fm {
namespace {

using namespace std::chrono_literals;

TEST(StageProgress, WaitEndsOnTheCountAskedForOrOnFinishOrAtTheDeadline) {
  StageProgress progress;
  progress.advance_to(3);
  EXPECT_TRUE(progress.wait_for(3));
  EXPECT_EQ(progress.done(), 3u);

  const auto start = StageProgress::Clock::now();
  EXPECT_FALSE(progress.wait_for(4, start + 20ms));
  EXPECT_GE(StageProgress::Clock::now() - start, 20ms);

  progress.finish();
  EXPECT_TRUE(progress.finished());
  EXPECT_TRUE(progress.wait_for(100));
}

// Each side waits for the other many times over; a lost wake would hang the test.
TEST(StageProgress, StagesThatWaitOnEachOtherAreAlwaysWoken) {
  constexpr std::uint64_t kItems = 20000;
  constexpr std::uint64_t kAhead = 4;
  StageProgress produced;
  StageProgress consumed;
  std::thread producer([&] {
    for (std::uint64_t item = 1; item <= kItems; ++item) {
      // Keeps the producer at most 4 items ahead: item 10 waits until 6 are taken. The counts are
      // unsigned, so items 1 to 4 ask for 0 instead of wrapping round.
      consumed.wait_for(item > kAhead ? item - kAhead : 0);
      produced.advance_to(item);
    }
    produced.finish();
  });
  std::uint64_t taken = 0;
  // The wait also returns true on finish: after item 20000 it asks for 20001, and the unchanged
  // count ends the loop.
  while (produced.wait_for(taken + 1) && taken < produced.done()) {
    taken = produced.done();
    consumed.advance_to(taken);
  }
  producer.join();
  EXPECT_EQ(taken, kItems);
}

}  // namespace
}  // namespace fm
