#pragma once

#include <string>
#include <utility>
#include <variant>

namespace fm {

// A failure of the operating system: which file, and the system's own reason.
// Library code hands it back as a value; only a program's main reports it.
struct SysError {
  std::string file;
  std::string reason;
};

// Either a value or the SysError that prevented it.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}       // NOLINT(google-explicit-constructor)
  Result(SysError error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<T>(state_); }
  const T& value() const& { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }

  const SysError& error() const { return std::get<SysError>(state_); }

 private:
  std::variant<T, SysError> state_;
};

struct Done {};
using Status = Result<Done>;

inline Status ok_status() { return Done{}; }

}  // namespace fm
