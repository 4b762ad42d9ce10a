// run_measured: runs one command and reports what it cost: wall time, peak
// resident memory and the bytes it read through system calls. Standard input,
// output and error stay the command's, so the caller redirects them as it likes.
//
//   run_measured [-o FILE] -- COMMAND [ARG...]
//
// writes one line "seconds=S max_rss_kib=K rchar=B" to FILE (default standard
// error) and exits with the command's exit status. rchar is the kernel's count of
// bytes read by read(2), pread(2) and the like; it is -1 where /proc cannot tell.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

extern char** environ;

namespace {

constexpr std::string_view kUsage = "usage: run_measured [-o FILE] -- COMMAND [ARG...]\n";

struct Arguments {
  std::string report_path;  // empty: standard error
  char** command = nullptr;
};

std::optional<Arguments> parse_arguments(int argc, char** argv) {
  Arguments arguments;
  int i = 1;
  if (i + 1 < argc && std::string_view(argv[i]) == "-o") {
    arguments.report_path = argv[i + 1];
    i += 2;
  }
  if (i >= argc || std::string_view(argv[i]) != "--" || i + 1 >= argc) {
    return std::nullopt;
  }
  arguments.command = argv + i + 1;
  return arguments;
}

// The "rchar:" figure of /proc/PID/io. Read while the child is a zombie, before it
// is reaped, so its counters are final and still there.
long long bytes_read_by(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") {
      return value;
    }
  }
  return -1;
}

struct Outcome {
  double seconds = 0;
  long max_rss_kib = 0;
  long long rchar = -1;
  int exit_status = 0;
};

int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) {
    return WEXITSTATUS(wait_status);
  }
  return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : 1;
}

std::optional<Outcome> run(char** command) {
  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (int error = posix_spawnp(&pid, command[0], nullptr, nullptr, command, environ); error != 0) {
    std::fprintf(stderr, "run_measured: %s: %s\n", command[0], std::strerror(error));
    return std::nullopt;
  }
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) {
      return std::nullopt;
    }
  }
  Outcome outcome;
  outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  outcome.rchar = bytes_read_by(pid);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      return std::nullopt;
    }
  }
  outcome.max_rss_kib = usage.ru_maxrss;  // kilobytes on Linux
  outcome.exit_status = exit_status_of(status);
  return outcome;
}

bool report(const std::string& path, const Outcome& outcome) {
  std::FILE* out = path.empty() ? stderr : std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    std::fprintf(stderr, "run_measured: %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  std::fprintf(out, "seconds=%.6f max_rss_kib=%ld rchar=%lld\n", outcome.seconds,
               outcome.max_rss_kib, outcome.rchar);
  return path.empty() || std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Arguments> arguments = parse_arguments(argc, argv);
  if (!arguments) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return 2;
  }
  std::optional<Outcome> outcome = run(arguments->command);
  if (!outcome || !report(arguments->report_path, *outcome)) {
    return 127;
  }
  return outcome->exit_status;
}
