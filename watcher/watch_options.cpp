#include "watch_options.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace fm {
namespace {

// A number of seconds, decimals allowed, above 0 and no more than a day.
std::optional<std::chrono::nanoseconds> seconds_value(const std::string& text) {
  double seconds = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seconds);
  constexpr double kLongest = 24.0 * 60 * 60;
  // from_chars stops at the first byte it cannot use, so "5s" reads as 5 but leaves stop short of
  // end. It also accepts "nan", which would pass both range comparisons; isfinite turns it away.
  if (error != std::errc() || stop != end || !std::isfinite(seconds) || seconds <= 0 ||
      seconds > kLongest) {
    return std::nullopt;
  }
  return std::chrono::nanoseconds(std::llround(seconds * 1e9));
}

}  // namespace

WatchCommand parse_watch_command(const std::vector<std::string>& arguments) {
  WatchOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "--version" || argument == "--check") {
      return UsageError{argument + " stands alone on the command line"};
    }
    if (argument == "--no-bulletin") {
      options.make_bulletin = false;
      continue;
    }
    if (argument != "--settle" && argument != "--poll") {
      return UsageError{"unknown option " + argument + "; try --help"};
    }
    if (i + 1 == arguments.size()) {
      return UsageError{argument + " needs a number of seconds"};
    }
    const std::optional<std::chrono::nanoseconds> value = seconds_value(arguments[++i]);
    if (!value) {
      return UsageError{argument + " " + arguments[i] + ": not a number of seconds above 0"};
    }
    (argument == "--settle" ? options.settle : options.poll) = *value;
  }
  return options;
}

}  // namespace fm
