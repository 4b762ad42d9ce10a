#pragma once

// Holds child processes back until the test opens the gate, so that they all
// start at the same moment.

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

 private:
  int read_end_ = -1;
  int write_end_ = -1;
};

}  // namespace fm::testing
