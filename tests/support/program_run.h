#pragma once

// Running a built program as the BBS or a sysop does: a child process with an
// exact environment, a working directory, its standard descriptors led where the
// test says (caught in files by default, which puts the console in plain mode),
// and the exit status, signal and peak memory it ended with.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "start_gate.h"

namespace fm::testing {

// Exit status of a program that did not exit by itself.
inline constexpr int kAbnormalExit = -1;
// SIGKILL's number, the same on every POSIX system; on Windows the program is
// ended at once whatever the number.
inline constexpr int kKillSignal = 9;

// Where one standard descriptor of the program leads.
struct Channel {
  enum class Kind {
    kCaptured,    // an unnamed file, read back into the outcome (output only)
    kNullDevice,  // /dev/null
    kClosed,      // closed when the program starts
    kFile,        // the file at path: read from, or created and truncated for writing
    kDescriptor,  // a descriptor the test holds, such as its end of a pipe
    kUnreadPipe,  // a pipe that nobody reads: once full, every write blocks (output only)
    kBrokenPipe,  // a pipe whose read end is closed: a write raises SIGPIPE or fails
                  // with EPIPE (output only)
  };

  Kind kind = Kind::kCaptured;
  std::string path;     // kFile
  int descriptor = -1;  // kDescriptor; stays open and the test's own

  static Channel captured() { return of(Kind::kCaptured); }
  static Channel null_device() { return of(Kind::kNullDevice); }
  static Channel closed() { return of(Kind::kClosed); }
  static Channel file(std::string path) { return of(Kind::kFile, std::move(path)); }
  static Channel of_descriptor(int descriptor) { return of(Kind::kDescriptor, {}, descriptor); }
  static Channel unread_pipe() { return of(Kind::kUnreadPipe); }
  static Channel broken_pipe() { return of(Kind::kBrokenPipe); }

 private:
  static Channel of(Kind kind, std::string path = {}, int descriptor = -1) {
    Channel channel;
    channel.kind = kind;
    channel.path = std::move(path);
    channel.descriptor = descriptor;
    return channel;
  }
};

struct ProgramLaunch {
  std::string binary;
  std::vector<std::string> arguments;
  // The whole environment of the program; nothing else is passed on except the
  // sanitizers' own settings.
  std::vector<std::pair<std::string, std::string>> environment;
  std::string working_directory;  // empty: the test's own
  Channel input = Channel::null_device();
  Channel output = Channel::captured();
  Channel error = Channel::captured();
  std::optional<std::uint64_t> file_size_limit;  // RLIMIT_FSIZE, soft and hard
  // Signals ignored when the program starts, as a parent may hand them on (an
  // ignored signal stays ignored across exec); every other signal starts at its
  // default action and unblocked, whatever the test process set.
  std::vector<int> ignored_signals;
  // So that permission bits stop root too: root runs the program as "nobody", from
  // a copy that nobody may reach wherever the build directory lies.
  bool as_ordinary_user = false;
  // Any further setting of the child, run as the last step before privileges are
  // given up; false ends the child before the program starts.
  std::function<bool()> child_setup;
};

// Exit statuses of a child that could not become the program.
inline constexpr int kSetupFailed = 125;
inline constexpr int kPrivilegesKept = 126;
inline constexpr int kExecFailed = 127;

struct ProgramOutcome {
  int exit_status = kAbnormalExit;  // when the program did not exit by itself
  int signal = 0;                   // the signal that ended it, if one did
  std::string out;                  // what it wrote to a captured output
  std::string err;                  // what it wrote to a captured error
  long peak_rss_kib = 0;
};

// A program started as launched; the constructor returns once it runs.
class RunningProgram {
 public:
  // With a gate, the program starts only once the gate is opened.
  explicit RunningProgram(const ProgramLaunch& launch, const StartGate* gate = nullptr);
  RunningProgram(RunningProgram&& other) noexcept;
  RunningProgram& operator=(RunningProgram&&) = delete;
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  // Closes this process's ends of the program's pipes, then waits for a program
  // that was not waited for.
  ~RunningProgram();

  // Whether the program has ended; does not wait.
  bool finished();
  // Sends a signal to a program that has not been waited for yet: by default the
  // one that ends a program that would run far longer than the test needs.
  void kill(int signal = kKillSignal);
  ProgramOutcome wait();

 private:
  // The child and this process's ends of its channels, as the platform keeps them.
  struct State;
  std::unique_ptr<State> state_;
  std::optional<ProgramOutcome> outcome_;
};

ProgramOutcome run_program(const ProgramLaunch& launch);

// The signal that a write past a file-size limit raises (SIGXFSZ), for a launch
// to ignore so that the write fails instead; and why a launch cannot have such a
// limit here, or nothing where it can.
int file_size_signal();
std::optional<std::string> file_size_limits_unavailable();

// Why a signal other than the killing one cannot reach a program here, so that a
// test of a graceful stop has nothing to send; nothing where it can.
std::optional<std::string> stop_signals_unavailable();

}  // namespace fm::testing
