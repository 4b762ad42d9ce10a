// FMWATCH, the watcher: for a BBS that cannot start a host program after a call (a
// DOS BBS inside an emulator), watches the activity logs of the home directory and
// does what FASTMOVE and TopBoard would do after each call.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "program_main.h"
#include "run/failure_report.h"
#include "run/run_context.h"
#include "stop_signals.h"
#include "text/control_codes.h"
#include "watch_check.h"
#include "watch_options.h"
#include "watcher.h"
#include "watcher_usage.h"

namespace {

// A caller's bytes (a name, a file name) reach the sysop's terminal or journal
// as text only.
std::string shown_safely(std::string_view text) {
  return fm::controls_shown_as_question_marks(text);
}

// A watcher whose output nobody reads any more goes on watching.
void write_line(std::string_view line) {
  static_cast<void>(fm::write_standard_output(shown_safely(line) + "\n"));
}

int report(const fm::SysError& failure) {
  return fm::report_failure(fm::kWatcherDescription.name,
                            fm::SysError{shown_safely(failure.file), shown_safely(failure.reason)});
}

// The home as HOMEPATH names it; with none, the working directory, named in full
// so that the journal shows which directory a service started in.
fm::WatchedHome watched_home() {
  const std::optional<std::string> homepath = fm::run_environment().homepath;
  if (homepath && !homepath->empty()) {
    return {*homepath, *homepath, "HOMEPATH"};
  }
  std::error_code failed;
  const std::filesystem::path working = std::filesystem::current_path(failed);
  const std::string shown = failed ? std::string("./") : working.string() + "/";
  return {"", shown,
          std::string("the working directory, as HOMEPATH is ") + (homepath ? "empty" : "unset")};
}

int watch(const fm::WatchOptions& options) {
  fm::WatchedHome home = watched_home();
  if (fm::Status watchable = fm::home_can_be_watched(home.home); !watchable) {
    return report(watchable.error());
  }
  // Held back from here on, so that a signal ends the watch between steps only.
  fm::StopSignals signals;
  fm::Watcher watcher(std::move(home), options, {write_line, [](const fm::SysError& failure) {
                                                   static_cast<void>(report(failure));
                                                 }});
  const auto stop_wait = [&signals](std::chrono::nanoseconds duration) {
    return signals.wait(duration);
  };
  bool more = false;
  do {
    more = watcher.poll(stop_wait);
  } while (!signals.wait(more ? std::chrono::nanoseconds(0) : options.poll));
  watcher.tell_stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto ended = fm::start_program(fm::kWatcherDescription, argc, argv, fm::check_watch)) {
    return *ended;
  }
  const fm::WatchCommand command =
      fm::parse_watch_command(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* usage = std::get_if<fm::UsageError>(&command)) {
    return report(fm::SysError{"usage", usage->message});
  }
  return watch(std::get<fm::WatchOptions>(command));
}
