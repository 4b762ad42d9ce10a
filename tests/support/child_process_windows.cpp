// Windows starts a process only from a program, never from a copy of the running
// one: a test that runs part of itself in a child asks first and skips here.

#include <stdexcept>

#include "child_process.h"

namespace fm::testing {

std::optional<std::string> forked_children_unavailable() {
  return "a child that runs part of the test needs fork, which Windows has not";
}

int run_in_child(const std::function<int()>&) {
  throw std::logic_error(*forked_children_unavailable());
}

bool drop_root_privileges() {
  return false;
}

std::optional<std::string> permission_bits_unavailable() {
  return "Windows files have access lists, not permission bits";
}

}  // namespace fm::testing
