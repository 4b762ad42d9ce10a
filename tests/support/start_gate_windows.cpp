// The gate on Windows: an event that the test sets. A program held at the gate is
// created suspended, and its first thread resumed once the event is set; the
// runner waits on a duplicate of the event, since the gate may go first.

#include <windows.h>

#include <stdexcept>

#include "start_gate.h"

namespace fm::testing {
namespace {

HANDLE as_event(std::intptr_t value) {
  return reinterpret_cast<HANDLE>(value);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

StartGate::StartGate() {
  const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) {
    throw std::runtime_error("CreateEventW failed");
  }
  event_ = reinterpret_cast<std::intptr_t>(event);
}

StartGate::~StartGate() {
  open();
  ::CloseHandle(as_event(event_));
}

void StartGate::open() {
  ::SetEvent(as_event(event_));
}

void StartGate::pass() const {
  ::WaitForSingleObject(as_event(event_), INFINITE);
}

}  // namespace fm::testing
