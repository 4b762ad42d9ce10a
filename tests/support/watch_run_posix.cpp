#include <signal.h>

#include "watch_run.h"

namespace fm::testing {

std::optional<int> hangup_signal() {
  return SIGHUP;
}

int termination_signal() {
  return SIGTERM;
}

}  // namespace fm::testing
