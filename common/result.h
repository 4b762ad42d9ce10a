#pragma once

// Errors as values. Library code hands back a Result (a value or the system's
// failure) or, on the steps that may meet a foreseen end of the run, a Step (a
// value, a Stop, or a failure); only a program's main reports a failure. TRY
// passes whatever is not a value up to the caller, so a chain of steps reads top
// to bottom.

#include <string>
#include <utility>
#include <variant>

namespace fm {

// A failure of the operating system: which file, and the system's own reason.
struct SysError {
  std::string file;
  std::string reason;
};

// A foreseen fatal condition, as the program shows it: "*** ... ***", with a bell
// when asked. A stop ends the run normally.
struct Stop {
  std::string message;
  bool bell = false;
};

// Either a value or the SysError that prevented it.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}         // NOLINT(google-explicit-constructor)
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
  // For TRY: the value moved out, or the failure when there is none.
  T release_value() && { return std::get<T>(std::move(state_)); }
  SysError release_failure() && { return std::get<SysError>(std::move(state_)); }

 private:
  std::variant<T, SysError> state_;
};

struct Done {};
using Status = Result<Done>;

inline Status ok_status() {
  return Done{};
}

// Why a step ended without its value: a stop to show, or a failure to report.
using Halt = std::variant<Stop, SysError>;

// Either a value, or the Halt that ended the run before it.
template <typename T>
class [[nodiscard]] Step {
 public:
  Step(T value) : state_(std::move(value)) {}         // NOLINT(google-explicit-constructor)
  Step(Stop stop) : state_(std::move(stop)) {}        // NOLINT(google-explicit-constructor)
  Step(SysError error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)
  Step(Halt halt) {                                   // NOLINT(google-explicit-constructor)
    std::visit([this](auto& why) { state_ = std::move(why); }, halt);
  }

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  T* operator->() { return &value(); }
  T& operator*() & { return value(); }

  const Stop* stop() const { return std::get_if<Stop>(&state_); }
  const SysError* error() const { return std::get_if<SysError>(&state_); }
  T release_value() && { return std::get<T>(std::move(state_)); }
  Halt release_failure() && {
    if (Stop* stop = std::get_if<Stop>(&state_)) {
      return std::move(*stop);
    }
    return std::get<SysError>(std::move(state_));
  }

 private:
  std::variant<T, Stop, SysError> state_;
};

using StepStatus = Step<Done>;

}  // namespace fm

// Evaluates a Result or Step; when it holds no value, returns its failure (or stop)
// from the enclosing function, else gives the value. A GNU statement expression, as
// g++ and clang have it.
#define TRY(expression)                                \
  __extension__({                                      \
    auto try_result_ = (expression);                   \
    if (!try_result_) {                                \
      return std::move(try_result_).release_failure(); \
    }                                                  \
    std::move(try_result_).release_value();            \
  })
