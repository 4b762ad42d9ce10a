#pragma once

// SIGINT, SIGTERM and SIGHUP end the watch, but only between steps: they are held back
// while a step runs, so that no write is cut off half-way, and taken while the
// watch sleeps, which they cut short, and while a step waits for another
// program's lock, which ends the step before it writes.

#include <chrono>

namespace fm {

class StopSignals {
 public:
  // Holds the signals back from here on.
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Sleeps up to duration; true, at once, when a stop signal has come.
  bool wait(std::chrono::nanoseconds duration);
  // Whether a stop signal has come, without sleeping.
  bool arrived() { return wait(std::chrono::nanoseconds(0)); }

 private:
  bool stopped_ = false;
};

}  // namespace fm
