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
  // In a child: blocks until the gate is opened.
  void pass() const;
  // On Windows, the event that open sets: a program held back waits on its own
  // duplicate, which outlives the gate.
  std::intptr_t event() const { return event_; }

 private:
  // A pipe's ends on POSIX systems; the event on Windows.
  int read_end_ = -1;
  int write_end_ = -1;
  std::intptr_t event_ = 0;
};

}  // namespace fm::testing
