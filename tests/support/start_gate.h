#pragma once

// Holds child processes back until the test opens the gate, so that they all
// start at the same moment.

#include <cstdint>

namespace fm::testing {

class StartGate {
 public:
  StartGate();
  StartGate(const StartGate&) = delete;
  StartGate& operator=(const StartGate&) = delete;
  ~StartGate();

  void open();
  // Blocks until the gate is opened, in a child or, for a gate that a child opens,
  // in the test itself: it gives up its own copy of the way to open it first.
  void pass() const;
  // On Windows, the event that open sets: a program held back waits on its own
  // duplicate, which outlives the gate.
  std::intptr_t event() const { return event_; }

 private:
  // A pipe's ends on POSIX systems; the event on Windows.
  int read_end_ = -1;
  mutable int write_end_ = -1;  // closed by pass, in whichever process passes
  std::intptr_t event_ = 0;
};

}  // namespace fm::testing
