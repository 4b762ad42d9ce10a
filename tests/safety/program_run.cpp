/*
 * Runs a program in a child process and returns its output, exit status and peak memory as one
 * outcome. RunningProgram opens the output handles and builds the argument and environment arrays,
 * then forks; the child passes the gate if there is one, redirects its streams and calls execve.
 * In the parent, finished(), kill() and wait() all go through reap(), which collects the child
 * once and keeps the outcome for later calls. A gate has to be opened before wait() is called on a
 * child held at it, or that wait blocks.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "child_process.h"

namespace fm::testing {
namespace {

// Exit statuses of a child that could not become the program.
constexpr int kSetupFailed = 125;
constexpr int kPrivilegesKept = 126;
constexpr int kExecFailed = 127;

constexpr const char* kPassedOn[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

// An unnamed file that the child writes its output to and the parent reads back.
int capture_file() {
  std::string name = (std::filesystem::temp_directory_path() / "fastmove-out-XXXXXX").string();
  const int handle = ::mkostemp(name.data(), O_CLOEXEC);
  if (handle < 0) {
    throw std::runtime_error("mkostemp failed");
  }
  ::unlink(name.c_str());
  return handle;
}

// The read end and the write end of a pipe that is never read.
std::pair<int, int> unread_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  return {ends[0], ends[1]};
}

std::string read_back(int handle) {
  std::string bytes;
  char buffer[64 * 1024];
  off_t offset = 0;
  for (;;) {
    // The child's duplicated handle shares its file offset with this one, so plain reads would
    // start where the output ended; pread takes its own offset from 0.
    const ssize_t count = ::pread(handle, buffer, sizeof buffer, offset);
    if (count <= 0) {
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
    offset += count;
  }
}

// Everything the child needs, built before fork: after it only system calls.
struct ExecImage {
  // Owns the bytes that argv and envp point into.
  std::vector<std::string> strings;
  std::vector<char*> argv;
  std::vector<char*> envp;

  explicit ExecImage(const ProgramLaunch& launch) {
    strings.push_back(launch.binary);
    for (const std::string& argument : launch.arguments) {
      strings.push_back(argument);
    }
    const std::size_t argument_count = strings.size();
    for (const auto& [name, value] : launch.environment) {
      strings.push_back(name + "=" + value);
    }
    for (const char* name : kPassedOn) {
      if (const char* value = ::getenv(name)) {
        strings.push_back(std::string(name) + "=" + value);
      }
    }
    // Pointers are taken only after the last push_back, since growth of the vector moves the
    // strings. With a binary and two arguments argument_count is 3: indexes 0 to 2 go to argv, the
    // rest to envp.
    for (std::size_t i = 0; i < strings.size(); ++i) {
      (i < argument_count ? argv : envp).push_back(strings[i].data());
    }
    argv.push_back(nullptr);
    envp.push_back(nullptr);
  }
};

// Runs in the forked child and leaves only through execve or _exit, so the parent's exit handlers
// and buffered output are not run a second time.
[[noreturn]] void become_program(const ProgramLaunch& launch, const ExecImage& image, int out,
                                 int err, const StartGate* gate) {
  if (gate != nullptr) {
    gate->pass();
  }
  const int no_input = ::open("/dev/null", O_RDONLY);
  if (no_input < 0 || ::dup2(no_input, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
      ::dup2(err, STDERR_FILENO) < 0) {
    ::_exit(kSetupFailed);
  }
  if (!launch.working_directory.empty() && ::chdir(launch.working_directory.c_str()) != 0) {
    ::_exit(kSetupFailed);
  }
  if (launch.file_size_limit) {
    // Ignored, SIGXFSZ stays ignored across exec: the write fails with EFBIG instead.
    static_cast<void>(::signal(SIGXFSZ, SIG_IGN));
    const rlimit limit{*launch.file_size_limit, *launch.file_size_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      ::_exit(kSetupFailed);
    }
  }
  // Comes last, so that the steps above still run with the parent's rights.
  if (launch.as_ordinary_user && !drop_root_privileges()) {
    ::_exit(kPrivilegesKept);
  }
  ::execve(image.argv[0], image.argv.data(), image.envp.data());
  ::_exit(kExecFailed);
}

}  // namespace

StartGate::StartGate() {
  int ends[2];
  // Close-on-exec matters here: a program that inherited the write end would keep the gate shut
  // for the others.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  read_end_ = ends[0];
  write_end_ = ends[1];
}

StartGate::~StartGate() {
  open();
  ::close(read_end_);
}

// No byte is sent: closing the last write end gives every waiting read an end of file, and a child
// that arrives later passes at once.
void StartGate::open() {
  if (write_end_ >= 0) {
    ::close(write_end_);
    write_end_ = -1;
  }
}

void StartGate::pass() const {
  // Every child holds a copy of the write end; only the parent's may keep the gate shut.
  if (write_end_ >= 0) {
    ::close(write_end_);
  }
  char byte = 0;
  while (::read(read_end_, &byte, 1) < 0 && errno == EINTR) {
  }
}

RunningProgram::RunningProgram(const ProgramLaunch& launch, const StartGate* gate)
    : err_(capture_file()) {
  int child_out = -1;
  if (launch.output_never_read) {
    // The parent keeps the read end open, because without a reader the program's writes would fail
    // instead of block.
    std::tie(out_, child_out) = unread_pipe();
    out_is_pipe_ = true;
  } else {
    out_ = child_out = capture_file();
  }
  const ExecImage image(launch);
  pid_ = ::fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    become_program(launch, image, child_out, err_, gate);
  }
  // Only the pipe has a separate child end; for a file child_out is out_ itself, still needed for
  // reading back.
  if (out_is_pipe_) {
    ::close(child_out);
  }
}

RunningProgram::RunningProgram(RunningProgram&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      out_(std::exchange(other.out_, -1)),
      out_is_pipe_(other.out_is_pipe_),
      err_(std::exchange(other.err_, -1)),
      outcome_(std::move(other.outcome_)) {}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    wait();
  }
  for (const int handle : {out_, err_}) {
    if (handle >= 0) {
      ::close(handle);
    }
  }
}

void RunningProgram::reap(int options) {
  if (outcome_ || pid_ <= 0) {
    return;
  }
  int status = 0;
  rusage usage{};
  pid_t reaped = 0;
  while ((reaped = ::wait4(pid_, &status, options, &usage)) < 0 && errno == EINTR) {
  }
  // Only WNOHANG gives 0: the child is still running, so no outcome is stored.
  if (reaped == 0) {
    return;
  }
  ProgramOutcome outcome;
  if (reaped > 0 && WIFEXITED(status)) {
    outcome.exit_status = WEXITSTATUS(status);
  } else if (reaped > 0 && WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  outcome.peak_rss_kib = usage.ru_maxrss;
  outcome.out = out_is_pipe_ ? std::string() : read_back(out_);
  outcome.err = read_back(err_);
  outcome_ = std::move(outcome);
  // The system may reuse a collected process number, so it must not be signalled or waited for
  // again.
  pid_ = -1;
}

bool RunningProgram::finished() {
  reap(WNOHANG);
  return outcome_.has_value();
}

void RunningProgram::kill() {
  if (!finished() && pid_ > 0) {
    ::kill(pid_, SIGKILL);
  }
}

ProgramOutcome RunningProgram::wait() {
  reap(0);
  return outcome_.value_or(ProgramOutcome{});
}

ProgramOutcome run_program(const ProgramLaunch& launch) {
  return RunningProgram(launch).wait();
}

ProgramLaunch recorder_launch(const std::string& home, int node,
                              std::vector<std::string> arguments) {
  ProgramLaunch launch;
  launch.binary = FASTMOVE_BINARY;
  launch.arguments = std::move(arguments);
  launch.environment = {{"WCNODEID", std::to_string(node)}, {"HOMEPATH", home}};
  return launch;
}

ProgramLaunch bulletin_launch(const std::string& home, const std::string& working_directory) {
  ProgramLaunch launch;
  launch.binary = TOPBOARD_BINARY;
  launch.environment = {{"WCNODEID", "1"}, {"HOMEPATH", home}};
  launch.working_directory = working_directory;
  return launch;
}

}  // namespace fm::testing
