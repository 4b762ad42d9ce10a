#pragma once

// How far one stage of a pipeline has come: a count of items done that a later
// stage waits on. Advancing costs an atomic store while nobody waits; a waiter
// names the count it needs, so it is woken once, not for every item.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>

namespace fm {

// On a cache line of its own, so that one stage's progress does not slow the
// stages that look at another's.
class alignas(64) StageProgress {
 public:
  using Clock = std::chrono::steady_clock;

  std::uint64_t done() const { return done_.load(std::memory_order_acquire); }
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // Whether the stage has finished with count items done, so none will follow;
  // finished is looked at first, since a stage counts its last item before it finishes.
  bool finished_at(std::uint64_t count) const { return finished() && done() == count; }

  // Items before count are done; what they wrote is seen by whoever reads done().
  void advance_to(std::uint64_t count);
  // No more items will come; wakes any waiter.
  void finish();

  // Waits until count items are done or the stage has finished, or until the
  // deadline passes; returns whether one of the first two happened.
  bool wait_for(std::uint64_t count, std::optional<Clock::time_point> deadline = std::nullopt);

 private:
  static constexpr int kLooksBeforeSleeping = 2000;
  static constexpr std::uint64_t kNobodyWaits = std::numeric_limits<std::uint64_t>::max();

  bool reached(std::uint64_t count) const;
  void wake();

  std::atomic<std::uint64_t> done_{0};
  std::atomic<bool> finished_{false};
  std::atomic<std::uint64_t> wanted_{kNobodyWaits};
  std::mutex mutex_;
  std::condition_variable woken_;
};

}  // namespace fm
