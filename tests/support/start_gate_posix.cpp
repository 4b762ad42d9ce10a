#include "start_gate.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace fm::testing {

StartGate::StartGate() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  read_end_ = ends[0];
  write_end_ = ends[1];
}

StartGate::~StartGate() {
  open();
  ::close(read_end_);
}

void StartGate::open() {
  if (write_end_ >= 0) {
    ::close(write_end_);
    write_end_ = -1;
  }
}

void StartGate::pass() const {
  // Every process holds a copy of the write end; only the opener's may keep the
  // gate shut.
  if (write_end_ >= 0) {
    ::close(write_end_);
    write_end_ = -1;
  }
  char byte = 0;
  while (::read(read_end_, &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace fm::testing
