// FMWATCH, the watcher: for a BBS that cannot start a host program after a call (a
// DOS BBS inside an emulator), watches the activity logs of the home directory and
// does what FASTMOVE and TopBoard would do after each call.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/process_setup.h"
#include "platform/terminal.h"
#include "run/environment_variable.h"
#include "run/failure_report.h"
#include "run/run_context.h"
#include "stop_signals.h"
#include "watch_options.h"
#include "watcher.h"
#include "watcher_usage.h"

namespace {

constexpr std::string_view kProgram = "FMWATCH";

// A caller's bytes (a name, a file name) reach the sysop's terminal or journal
// as text only: control bytes are shown as "?".
std::string shown_safely(std::string_view text) {
  std::string shown(text);
  for (char& byte : shown) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 32 || code == 127) {
      byte = '?';
    }
  }
  return shown;
}

// A watcher whose output nobody reads any more goes on watching.
void write_line(std::string_view line) {
  static_cast<void>(fm::write_standard_output(shown_safely(line) + "\n"));
}

int report(const fm::SysError& failure) {
  return fm::report_failure(kProgram,
                            fm::SysError{shown_safely(failure.file), shown_safely(failure.reason)});
}

// The home as HOMEPATH names it; with none, the working directory, named in full
// so that the journal shows which directory a service started in.
fm::WatchedHome watched_home() {
  const std::optional<std::string> homepath = fm::environment_variable("HOMEPATH");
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
  if (const fm::Status prepared = fm::prepare_process(); !prepared) {
    return fm::report_failure(kProgram, prepared.error());
  }
  const fm::WatchCommand command =
      fm::parse_watch_command(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* usage = std::get_if<fm::UsageError>(&command)) {
    return report(fm::SysError{"usage", usage->message});
  }
  if (const auto* request = std::get_if<fm::WatchRequest>(&command)) {
    static_cast<void>(fm::write_standard_output(*request == fm::WatchRequest::kHelp
                                                    ? fm::watch_usage()
                                                    : fm::version_text(fm::kWatcherDescription)));
    return 0;
  }
  return watch(std::get<fm::WatchOptions>(command));
}
