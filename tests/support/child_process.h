#pragma once

// Running part of a test in another process: for locks, which only another process
// can contend for, for permission checks, which root would bypass, and for the
// built programs, which the program runner starts from such a child.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "program_run.h"

namespace fm::testing {

// How a child ended.
struct ChildEnd {
  int exit_status = kAbnormalExit;  // kAbnormalExit when a signal ended it
  int signal = 0;                   // the signal that ended it, if one did
  long peak_rss_kib = 0;            // its peak resident memory
};

// A child process running body; its return value is the child's exit status.
class ChildProcess {
 public:
  explicit ChildProcess(const std::function<int()>& body);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Waits for a child that was not waited for.
  ~ChildProcess();

  // Waits for the child to end; its exit status, or kAbnormalExit.
  int wait() { return wait_for_end().exit_status; }
  ChildEnd wait_for_end();
  // Whether the child has ended; does not wait.
  bool finished();
  // Sends the signal to a child that has not been waited for yet.
  void kill(int signal);

 private:
  void reap(int options);

  pid_t pid_ = -1;
  std::optional<ChildEnd> end_;
};

// Why a test cannot run part of itself in a child process here, or nothing when
// it can: a child that runs a part of the test is a fork, which Windows has not.
std::optional<std::string> forked_children_unavailable();

// Runs body in a child process and returns its exit status.
int run_in_child(const std::function<int()>& body);

// Runs body in a child process under the file-size limit given (none: unlimited)
// and an alarm against a hang, and gives back the text that body returns; with
// what went wrong in front when the child did not end by itself.
std::string text_from_child(const std::function<std::string()>& body,
                            std::optional<std::uint64_t> file_size_limit = std::nullopt);

// In a child process: gives up root's privileges, so that file permissions apply.
// Does nothing for an ordinary user. False when they could not be given up.
bool drop_root_privileges();

// Why permission bits cannot be made to stop root's runs here, or nothing when they
// can: root hands those runs to nobody, who must be able to enter the directories
// that the tests make their files in.
std::optional<std::string> permission_bits_unavailable();

}  // namespace fm::testing
