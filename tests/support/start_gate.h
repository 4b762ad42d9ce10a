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
  // In a child (on Windows, in the thread that holds a program back): blocks
  // until the gate is opened.
  void pass() const;

 private:
  // A pipe's ends on POSIX systems; the event on Windows.
  int read_end_ = -1;
  int write_end_ = -1;
  std::intptr_t event_ = 0;
};

}  // namespace fm::testing
