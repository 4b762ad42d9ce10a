#include "stage_progress.h"

namespace fm {

// The store of done_ and the load of wanted_ here, and the store of wanted_ and the
// load of done_ in wait_for, are sequentially consistent: either the advancing
// stage sees the waiter's wish, or the waiter sees the new count before it sleeps.
void StageProgress::advance_to(std::uint64_t count) {
  done_.store(count, std::memory_order_seq_cst);
  if (count >= wanted_.load(std::memory_order_seq_cst)) {
    wake();
  }
}

void StageProgress::finish() {
  finished_.store(true, std::memory_order_seq_cst);
  wake();
}

bool StageProgress::wait_for(std::uint64_t count, std::optional<Clock::time_point> deadline) {
  // Items come every microsecond or so while the stages keep pace: looking again
  // for a while costs less than going to sleep and being woken.
  for (int look = 0; look < kLooksBeforeSleeping; ++look) {
    if (reached(count)) {
      return true;
    }
  }
  std::unique_lock<std::mutex> lock(mutex_);
  wanted_.store(count, std::memory_order_seq_cst);
  const auto ready = [this, count] { return reached(count); };
  const bool woken =
      deadline ? woken_.wait_until(lock, *deadline, ready) : (woken_.wait(lock, ready), true);
  wanted_.store(kNobodyWaits, std::memory_order_seq_cst);
  return woken;
}

bool StageProgress::reached(std::uint64_t count) const {
  return done_.load(std::memory_order_seq_cst) >= count ||
         finished_.load(std::memory_order_seq_cst);
}

// Taking the mutex orders the wake after a waiter that saw no progress has gone
// to sleep, so the wake is not lost.
void StageProgress::wake() {
  { const std::lock_guard<std::mutex> lock(mutex_); }
  woken_.notify_all();
}

}  // namespace fm
