#pragma once

// A variable of the test process's own environment, set or removed for as long as
// the object lives and then put back as it was. One file per platform.

#include <optional>
#include <string>

namespace fm::testing {

class EnvironmentVariable {
 public:
  explicit EnvironmentVariable(std::string name);
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
  ~EnvironmentVariable();

  void set(const std::string& value) const;
  void unset() const;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace fm::testing
