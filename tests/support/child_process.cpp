/*
 * Forks a child that runs a callable and exits with its result, which the parent collects once and
 * then keeps. A positive pid_ means a child still to be reaped, so repeated waits return the
 * stored status.
 */
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace fm::testing {
namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

ChildProcess::ChildProcess(const std::function<int()>& body) {
  pid_ = ::fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    // _exit: the child must not run the test framework's exit handlers.
    ::_exit(body());
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    wait();
  }
}

int ChildProcess::wait() {
  if (pid_ <= 0) {
    return status_;
  }
  int raw = 0;
  // EINTR only means that a signal interrupted the wait, so it is tried again.
  while (::waitpid(pid_, &raw, 0) < 0) {
    if (errno != EINTR) {
      pid_ = -1;
      return status_;
    }
  }
  pid_ = -1;
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : kAbnormalExit;
  return status_;
}

int run_in_child(const std::function<int()>& body) {
  return ChildProcess(body).wait();
}

bool drop_root_privileges() {
  if (::geteuid() != 0) {
    return true;
  }
  // Group first: once the user is nobody, setgid would be refused.
  return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && ::geteuid() != 0;
}

}  // namespace fm::testing
