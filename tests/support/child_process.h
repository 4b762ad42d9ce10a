#pragma once

// Running part of a test in another process: for locks, which only another process
// can contend for, and for permission checks, which root would bypass.

#include <functional>

namespace fm::testing {

// Exit status of a child that did not exit normally.
inline constexpr int kAbnormalExit = -1;

// A child process running body; its return value is the child's exit status.
class ChildProcess {
 public:
  explicit ChildProcess(const std::function<int()>& body);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Waits for a child that was not waited for.
  ~ChildProcess();

  // Waits for the child to end; its exit status, or kAbnormalExit.
  int wait();

 private:
  int pid_ = -1;
  int status_ = kAbnormalExit;
};

// Runs body in a child process and returns its exit status.
int run_in_child(const std::function<int()>& body);

// In a child process: gives up root's privileges, so that file permissions apply.
// Does nothing for an ordinary user. False when they could not be given up.
bool drop_root_privileges();

}  // namespace fm::testing
