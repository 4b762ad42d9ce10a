#pragma once

// Running the built programs as the BBS does: a child process with an exact
// environment, standard output and error caught in files (the console's plain
// mode), and the exit status and peak memory it ended with.

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fm::testing {

struct ProgramLaunch {
  std::string binary;
  std::vector<std::string> arguments;
  // The whole environment of the program; nothing else is passed on except the
  // sanitizers' own settings.
  std::vector<std::pair<std::string, std::string>> environment;
  std::string working_directory;          // empty: the test's own
  std::optional<rlim_t> file_size_limit;  // a write beyond it fails with EFBIG
  bool as_ordinary_user = false;          // so that permission bits stop root too
  // Standard output into a pipe that nobody reads, as to a sysop's terminal that
  // is held up: once the pipe is full, every write blocks. The outcome's out stays empty.
  bool output_never_read = false;
};

struct ProgramOutcome {
  int exit_status = -1;  // -1 when the program did not exit by itself
  int signal = 0;        // the signal that ended it, if one did
  std::string out;
  std::string err;
  long peak_rss_kib = 0;
};

// Holds children back until open(), so that they all start at the same moment.
class StartGate {
 public:
  StartGate();
  StartGate(const StartGate&) = delete;
  StartGate& operator=(const StartGate&) = delete;
  ~StartGate();

  void open();
  // In a child: blocks until the gate is opened.
  void pass() const;

 private:
  int read_end_ = -1;
  int write_end_ = -1;
};

class RunningProgram {
 public:
  explicit RunningProgram(const ProgramLaunch& launch, const StartGate* gate = nullptr);
  RunningProgram(RunningProgram&& other) noexcept;
  RunningProgram& operator=(RunningProgram&&) = delete;
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  // Waits for a program that was not waited for.
  ~RunningProgram();

  // Whether the program has ended; does not wait.
  bool finished();
  // Ends a program that would run far longer than the test needs.
  void kill();
  ProgramOutcome wait();

 private:
  void reap(int options);

  pid_t pid_ = -1;
  int out_ = -1;
  bool out_is_pipe_ = false;
  int err_ = -1;
  std::optional<ProgramOutcome> outcome_;
};

ProgramOutcome run_program(const ProgramLaunch& launch);

// FASTMOVE on a node: WCNODEID and HOMEPATH set, the arguments as its command line.
ProgramLaunch recorder_launch(const std::string& home, int node,
                              std::vector<std::string> arguments = {});
// TopBoard on node 1 in the given working directory.
ProgramLaunch bulletin_launch(const std::string& home, const std::string& working_directory);

}  // namespace fm::testing
