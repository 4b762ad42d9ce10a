#pragma once

// The built FMWATCH run on a temporary home directory with short settle and poll
// times, beside a second home that gets the same calls through FASTMOVE and
// TopBoard run by hand, as the BBS's after-call event would run them. The waits
// wait for a line of the watcher's, with a deadline far beyond what any machine
// needs; nothing measures speed.

#include <optional>
#include <string>
#include <vector>

#include "bbs_files.h"
#include "program_run.h"
#include "temp_dir.h"

namespace fm::testing {

inline constexpr char kWatchConfig[] = "MNPEXTRA=30\r\nSHOWTOP=10\r\n";

void append(const TempDir& home, const std::string& name, const std::string& bytes);

// A caller's call with two downloads.
CallSpec call_on(int node, std::string caller, std::string speed, std::string rate);
// What the BBS writes when it restarts a node after a call: a block that is no caller's.
std::string node_start_block(int node);

// A home directory and the directory its bulletin is made in.
struct Bbs {
  TempDir home;
  TempDir display;

  // With the configuration and a first call in Activity.001.
  Bbs();
};

// One call given to the programs by hand, as the after-call event would.
void run_by_hand(const Bbs& bbs, int node);
// The watch ended with the leaderboard and the bulletin of running both by hand.
void expect_files_as_by_hand(const Bbs& watched, const Bbs& by_hand);

// Whether the watch is told its home in HOMEPATH, or started in it without.
enum class HomeGiven { kHomepath, kWorkingDirectory };

class Watch {
 public:
  // The watch's output goes to files in the bulletin's directory.
  Watch(const Bbs& bbs, std::vector<std::string> options,
        HomeGiven home_given = HomeGiven::kHomepath);
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  // A watch that a test leaves running is ended with it.
  ~Watch();

  // Whether the watch has written at least count lines before the deadline.
  bool wait_for_lines(std::size_t count) { return wait_for(output_, count); }
  bool wait_for_error_lines(std::size_t count) { return wait_for(error_, count); }
  std::vector<std::string> lines() const { return lines_of(output_); }
  std::vector<std::string> error_lines() const { return lines_of(error_); }

  bool finished() { return program_->finished(); }
  // Sends signal and goes on.
  void signal(int signal) { program_->kill(signal); }
  // Sends signal, unless the watch has ended already, and waits for the end.
  ProgramOutcome stop(int signal);

 private:
  bool wait_for(const std::string& path, std::size_t count);
  static std::vector<std::string> lines_of(const std::string& path);

  std::string output_;
  std::string error_;
  std::optional<RunningProgram> program_;
  bool stopped_ = false;
};

// Settles in 0.3 s, looks every 0.05 s.
extern const std::vector<std::string> kQuick;

// What a line tells after its time: 'node 001: First Caller, ...'.
std::string told(const std::string& line);

// The signal that closing the terminal sends; nullopt where there is none.
std::optional<int> hangup_signal();
// The signal a service manager stops a service with.
int termination_signal();

}  // namespace fm::testing
