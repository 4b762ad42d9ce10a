#pragma once

// Errors as values, in two types that a step of the library hands back:
//   Result<T>   its value, or the SysError (the file and the system's reason) that
//               prevented it;
//   Outcome<T>  the same, or a Stop: a foreseen end of the run, which the program
//               shows as "*** ... ***" and ends normally with.
// A step with no value to give has Done for its value: Status is Result<Done>.
// Only a program's main reports a failure. TRY passes whatever is not a value up
// to the caller, so a chain of steps reads top to bottom.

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
// when asked. A stop ends the run normally. One that the caller asked for (FMWATCH
// told to stop while a step waited for the lock) is the caller's own end: it has
// nothing to show.
struct Stop {
  std::string message;
  bool bell = false;
  bool asked = false;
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

  // Whether it holds the SysError, and that error; error() only when it does.
  bool failed() const { return !ok(); }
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

namespace detail {
// Why an Outcome holds no value, as TRY passes it on.
using StopOrError = std::variant<Stop, SysError>;
}  // namespace detail

template <typename T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : state_(std::move(value)) {}         // NOLINT(google-explicit-constructor)
  Outcome(Stop stop) : state_(std::move(stop)) {}        // NOLINT(google-explicit-constructor)
  Outcome(SysError error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)
  Outcome(detail::StopOrError why) {                     // NOLINT(google-explicit-constructor)
    std::visit([this](auto& reason) { state_ = std::move(reason); }, why);
  }

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  T* operator->() { return &value(); }
  T& operator*() & { return value(); }

  // As Result: whether it holds each, and the one it holds; stop() only when
  // stopped(), error() only when failed().
  bool stopped() const { return std::holds_alternative<Stop>(state_); }
  const Stop& stop() const { return std::get<Stop>(state_); }
  bool failed() const { return std::holds_alternative<SysError>(state_); }
  const SysError& error() const { return std::get<SysError>(state_); }
  T release_value() && { return std::get<T>(std::move(state_)); }
  detail::StopOrError release_failure() && {
    if (Stop* stop = std::get_if<Stop>(&state_)) {
      return std::move(*stop);
    }
    return std::get<SysError>(std::move(state_));
  }

 private:
  std::variant<T, Stop, SysError> state_;
};

}  // namespace fm

// Evaluates a Result or Outcome; when it holds no value, returns its failure (or stop)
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
