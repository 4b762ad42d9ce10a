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
    if (argument == "--help") {
      return WatchRequest::kHelp;
    }
    if (argument == "--version") {
      return WatchRequest::kVersion;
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

std::string watch_usage() {
  return "Usage: FMWATCH [--settle SECONDS] [--poll SECONDS] [--no-bulletin]\n"
         "       FMWATCH --help | --version\n"
         "\n"
         "Watches the activity logs of the BBS home directory (HOMEPATH) and, for each\n"
         "call the BBS appends, does what FASTMOVE and TopBoard would do from the BBS's\n"
         "after-call event: merges the call's downloads into FASTMOVE.DAT and makes the\n"
         "bulletin. How far each log was taken is kept in FMWATCH.POS in the home\n"
         "directory, so calls logged while the watch is down are taken at its start.\n"
         "\n"
         "  --settle SECONDS  how long a log must stay unchanged after it changed before\n"
         "                    its last call is taken (default 5; decimals allowed);\n"
         "                    a call that the next block follows is taken at once\n"
         "  --poll SECONDS    how often the home directory is looked at (default 1)\n"
         "  --no-bulletin     merge only; do not make the bulletin\n"
         "\n"
         "The bulletin goes where TopBoard started in this directory would put it.\n"
         "SIGINT, SIGTERM or SIGHUP ends the watch after the step in hand.\n";
}

}  // namespace fm
