#include <signal.h>

#include <cerrno>
#include <ctime>

#include "stop_signals.h"

namespace fm {
namespace {

sigset_t stop_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // Closing the terminal the watch was started from ends it the same way.
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

StopSignals::StopSignals() {
  const sigset_t set = stop_set();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

bool StopSignals::wait(std::chrono::nanoseconds duration) {
  if (stopped_) {
    return true;
  }
  const sigset_t set = stop_set();
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(duration);
  const timespec timeout{static_cast<time_t>(whole.count()),
                         static_cast<long>((duration - whole).count())};
  // Another signal ends the wait early with EINTR; the next poll comes sooner.
  stopped_ = sigtimedwait(&set, nullptr, &timeout) > 0;
  return stopped_;
}

}  // namespace fm
