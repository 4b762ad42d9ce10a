#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "child_process.h"
#include "owned_descriptor.h"
#include "temp_dir.h"

namespace fm::testing {
namespace {

constexpr const char* kPassedOn[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

constexpr std::array kStandardDescriptors = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};

// An unnamed file that the child writes its output to and the parent reads back.
OwnedDescriptor capture_file() {
  std::string name = (std::filesystem::temp_directory_path() / "fastmove-out-XXXXXX").string();
  OwnedDescriptor handle(::mkostemp(name.data(), O_CLOEXEC));
  if (handle.get() < 0) {
    throw std::runtime_error("mkostemp failed");
  }
  ::unlink(name.c_str());
  return handle;
}

OwnedDescriptor open_file(const std::string& path, int flags) {
  OwnedDescriptor handle(::open(path.c_str(), flags | O_CLOEXEC, 0666));
  if (handle.get() < 0) {
    throw std::runtime_error("cannot open " + path);
  }
  return handle;
}

std::pair<OwnedDescriptor, OwnedDescriptor> make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  return {OwnedDescriptor(ends[0]), OwnedDescriptor(ends[1])};
}

std::string read_back(int handle) {
  std::string bytes;
  char buffer[64 * 1024];
  off_t offset = 0;
  for (;;) {
    const ssize_t count = ::pread(handle, buffer, sizeof buffer, offset);
    if (count <= 0) {
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
    offset += count;
  }
}

// What stands behind one standard descriptor of the child: the descriptor it
// takes over (none: it starts closed), and what of it this process keeps.
struct Connection {
  int child_end = -1;
  OwnedDescriptor opened;  // opened for the child alone; closed here once it runs
  OwnedDescriptor kept;    // a capture file to read back, or a pipe's read end to hold
  bool captured = false;
};

Connection connect(const Channel& channel, bool for_input) {
  using Kind = Channel::Kind;
  Connection connection;
  if (for_input && (channel.kind == Kind::kCaptured || channel.kind == Kind::kUnreadPipe ||
                    channel.kind == Kind::kBrokenPipe)) {
    throw std::invalid_argument("an output channel given as standard input");
  }
  switch (channel.kind) {
    case Kind::kCaptured:
      connection.kept = capture_file();
      connection.child_end = connection.kept.get();
      connection.captured = true;
      break;
    case Kind::kNullDevice:
      connection.opened = open_file("/dev/null", for_input ? O_RDONLY : O_WRONLY);
      break;
    case Kind::kClosed:
      break;
    case Kind::kFile:
      connection.opened =
          open_file(channel.path, for_input ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC);
      break;
    case Kind::kDescriptor:
      connection.child_end = channel.descriptor;
      break;
    case Kind::kUnreadPipe:
      std::tie(connection.kept, connection.opened) = make_pipe();
      break;
    case Kind::kBrokenPipe:
      connection.opened = make_pipe().second;  // the read end is closed at once
      break;
  }
  if (connection.opened.get() >= 0) {
    connection.child_end = connection.opened.get();
  }
  return connection;
}

// Everything the child needs, built before fork: after it only system calls.
struct ExecImage {
  std::vector<std::string> strings;
  std::vector<char*> argv;
  std::vector<char*> envp;

  ExecImage(const ProgramLaunch& launch, const std::string& binary) {
    strings.push_back(binary);
    for (const std::string& argument : launch.arguments) {
      strings.push_back(argument);
    }
    const std::size_t argument_count = strings.size();
    for (const auto& [name, value] : launch.environment) {
      strings.push_back(std::string(name).append("=").append(value));
    }
    for (const char* name : kPassedOn) {
      if (const char* value = ::getenv(name)) {
        strings.push_back(std::string(name) + "=" + value);
      }
    }
    for (std::size_t i = 0; i < strings.size(); ++i) {
      (i < argument_count ? argv : envp).push_back(strings[i].data());
    }
    argv.push_back(nullptr);
    envp.push_back(nullptr);
  }
};

// In the child: the standard descriptors as the connections say. A descriptor to
// take over that is itself a standard one is first moved out of the way, so that
// no connection overwrites another's before it is taken.
bool lead_standard_descriptors(std::array<int, 3> child_ends) {
  for (int& end : child_ends) {
    if (end >= 0 && end <= STDERR_FILENO && (end = ::fcntl(end, F_DUPFD_CLOEXEC, 3)) < 0) {
      return false;
    }
  }
  for (std::size_t i = 0; i < child_ends.size(); ++i) {
    if (child_ends[i] >= 0 && ::dup2(child_ends[i], kStandardDescriptors[i]) < 0) {
      return false;
    }
  }
  for (std::size_t i = 0; i < child_ends.size(); ++i) {
    if (child_ends[i] < 0) {
      ::close(kStandardDescriptors[i]);
    }
  }
  return true;
}

// In the child: every signal at its default action and none blocked, but those
// the launch ignores. An ignored signal stays ignored across exec.
bool set_signals(const std::vector<int>& ignored) {
  for (int signal = 1; signal < NSIG; ++signal) {
    static_cast<void>(::signal(signal, SIG_DFL));  // fails for SIGKILL and SIGSTOP only
  }
  sigset_t none;
  sigemptyset(&none);
  if (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0) {
    return false;
  }
  for (const int signal : ignored) {
    if (::signal(signal, SIG_IGN) == SIG_ERR) {
      return false;
    }
  }
  return true;
}

[[noreturn]] void become_program(const ProgramLaunch& launch, const ExecImage& image,
                                 const std::array<int, 3>& child_ends, const StartGate* gate) {
  if (gate != nullptr) {
    gate->pass();
  }
  if (!set_signals(launch.ignored_signals) || !lead_standard_descriptors(child_ends)) {
    ::_exit(kSetupFailed);
  }
  if (!launch.working_directory.empty() && ::chdir(launch.working_directory.c_str()) != 0) {
    ::_exit(kSetupFailed);
  }
  if (launch.file_size_limit) {
    const auto size = static_cast<rlim_t>(*launch.file_size_limit);
    const rlimit limit{size, size};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      ::_exit(kSetupFailed);
    }
  }
  if (launch.child_setup && !launch.child_setup()) {
    ::_exit(kSetupFailed);
  }
  if (launch.as_ordinary_user && !drop_root_privileges()) {
    ::_exit(kPrivilegesKept);
  }
  ::execve(image.argv[0], image.argv.data(), image.envp.data());
  ::_exit(kExecFailed);
}

// A copy of the binary in a directory that every user may enter, for root to run
// as nobody: the build directory may lie under one that nobody cannot enter.
std::unique_ptr<TempDir> reachable_copy(const std::string& binary) {
  using std::filesystem::perms;
  auto copy = std::make_unique<TempDir>();
  std::filesystem::permissions(copy->path(), perms::owner_all | perms::group_read |
                                                 perms::group_exec | perms::others_read |
                                                 perms::others_exec);
  std::filesystem::copy_file(binary, copy->file("program"));
  return copy;
}

}  // namespace

struct RunningProgram::State {
  // Outlives the child, which is waited for first.
  std::unique_ptr<TempDir> binary_copy;
  std::optional<ChildProcess> child;
  // This process's end of a captured output or of an unread pipe, if it has one.
  OwnedDescriptor out;
  OwnedDescriptor err;
  bool out_captured = false;
  bool err_captured = false;
};

RunningProgram::RunningProgram(const ProgramLaunch& launch, const StartGate* gate)
    : state_(std::make_unique<State>()) {
  Connection input = connect(launch.input, true);
  Connection output = connect(launch.output, false);
  Connection error = connect(launch.error, false);
  const std::array<int, 3> child_ends = {input.child_end, output.child_end, error.child_end};
  if (launch.as_ordinary_user && ::geteuid() == 0) {
    state_->binary_copy = reachable_copy(launch.binary);
  }
  const ExecImage image(launch,
                        state_->binary_copy ? state_->binary_copy->file("program") : launch.binary);
  state_->child.emplace([&] {
    become_program(launch, image, child_ends, gate);
    return kExecFailed;
  });
  state_->out = std::move(output.kept);
  state_->err = std::move(error.kept);
  state_->out_captured = output.captured;
  state_->err_captured = error.captured;
}

RunningProgram::RunningProgram(RunningProgram&& other) noexcept = default;

RunningProgram::~RunningProgram() = default;

bool RunningProgram::finished() {
  return state_->child->finished();
}

void RunningProgram::kill(int signal) {
  state_->child->kill(signal);
}

ProgramOutcome RunningProgram::wait() {
  if (!outcome_) {
    const ChildEnd end = state_->child->wait_for_end();
    ProgramOutcome outcome;
    outcome.exit_status = end.exit_status;
    outcome.signal = end.signal;
    outcome.peak_rss_kib = end.peak_rss_kib;
    if (state_->out_captured) {
      outcome.out = read_back(state_->out.get());
    }
    if (state_->err_captured) {
      outcome.err = read_back(state_->err.get());
    }
    outcome_ = std::move(outcome);
  }
  return *outcome_;
}

int file_size_signal() {
  return SIGXFSZ;
}

std::optional<std::string> file_size_limits_unavailable() {
  return std::nullopt;
}

std::optional<std::string> stop_signals_unavailable() {
  return std::nullopt;
}

ProgramOutcome run_program(const ProgramLaunch& launch) {
  return RunningProgram(launch).wait();
}

}  // namespace fm::testing
