// The watcher's stop on Windows: Ctrl+C, Ctrl+Break, the console window closed,
// the user logging off and the system shutting down all set one event, which the
// watch sleeps on. The console calls its handler on a thread of its own, between
// or during our steps; the step under way is finished before the event is seen.

#include <windows.h>

#include "stop_signals.h"

namespace fm {
namespace {

// The console's handler takes no argument, so the event it sets is the one the
// whole process shares: made once and never changed, only set.
HANDLE stop_event() {
  static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      ::SetEvent(stop_event());
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The system ends the process once this handler returns: it waits here for
      // the watch to finish its step and exit, which ends this thread with it.
      ::SetEvent(stop_event());
      ::Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

StopSignals::StopSignals() {
  static_cast<void>(stop_event());
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool StopSignals::wait(std::chrono::nanoseconds duration) {
  if (stopped_) {
    return true;
  }
  // Rounded up, so that a short sleep still sleeps rather than spins.
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
  stopped_ = ::WaitForSingleObject(stop_event(), static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
  return stopped_;
}

}  // namespace fm
