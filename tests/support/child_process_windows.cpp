// Windows starts a process only from a program, never from a copy of the running
// one: a test that runs part of itself in a child asks first and skips here.

#include <stdexcept>

#include "child_process.h"

namespace fm::testing {

std::optional<std::string> forked_children_unavailable() {
  return "a child that runs part of the test needs fork, which Windows has not";
}

ChildProcess::ChildProcess(const std::function<int()>&) {
  throw std::logic_error(*forked_children_unavailable());
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept = default;
ChildProcess::~ChildProcess() = default;

ChildEnd ChildProcess::wait_for_end() {
  return end_.value_or(ChildEnd{});
}

bool ChildProcess::finished() {
  return true;
}

void ChildProcess::kill(int) {}

int run_in_child(const std::function<int()>& body) {
  return ChildProcess(body).wait();
}

std::string text_from_child(const std::function<std::string()>&, std::optional<std::uint64_t>) {
  throw std::logic_error(*forked_children_unavailable());
}

bool drop_root_privileges() {
  return false;
}

std::optional<std::string> permission_bits_unavailable() {
  return "Windows files have access lists, not permission bits";
}

}  // namespace fm::testing
