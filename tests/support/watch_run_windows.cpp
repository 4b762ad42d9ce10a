#include <signal.h>

#include "watch_run.h"

namespace fm::testing {

// A console closed is an event of its own on Windows, which the test runner cannot send.
std::optional<int> hangup_signal() {
  return std::nullopt;
}

int termination_signal() {
  return SIGTERM;
}

}  // namespace fm::testing
