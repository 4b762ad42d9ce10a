#pragma once

// FMWATCH's command line: how long a log must rest before its call is taken, how
// often the home directory is looked at, and whether the bulletin is made.

#include <chrono>
#include <string>
#include <variant>
#include <vector>

namespace fm {

struct WatchOptions {
  std::chrono::nanoseconds settle = std::chrono::seconds(5);
  std::chrono::nanoseconds poll = std::chrono::seconds(1);
  bool make_bulletin = true;
};

// What the command line asks for: a watch, or a usage error's message. --help,
// --version and --check are answered before, each alone on the command line.
struct UsageError {
  std::string message;
};
using WatchCommand = std::variant<WatchOptions, UsageError>;

WatchCommand parse_watch_command(const std::vector<std::string>& arguments);

}  // namespace fm
