/*
 * Runs callables in forked children and records how each one ended. All waiting goes through reap,
 * which fills end_ once and clears pid_; later calls answer from end_, so a pid is never waited
 * for twice. text_from_child adds a pipe, an alarm and a file-size limit on top of that.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace fm::testing {
namespace {

constexpr uid_t kNobody = 65534;
// How long a child that gives back a text may run before its alarm ends it.
constexpr unsigned kChildSeconds = 10;

}  // namespace

std::optional<std::string> forked_children_unavailable() {
  return std::nullopt;
}

ChildProcess::ChildProcess(const std::function<int()>& body) {
  pid_ = ::fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    // _exit: the child must not run the test framework's exit handlers.
    ::_exit(body());
  }
}

// The source loses its pid, so only the new object reaps the child.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), end_(other.end_) {}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    reap(0);
  }
}

void ChildProcess::reap(int options) {
  if (end_ || pid_ <= 0) {
    return;
  }
  int status = 0;
  rusage usage{};
  pid_t reaped = 0;
  while ((reaped = ::wait4(pid_, &status, options, &usage)) < 0 && errno == EINTR) {
  }
  // Only WNOHANG gives 0; nothing is recorded, so a later call can still collect the child.
  if (reaped == 0) {
    return;  // still running
  }
  // When wait4 fails, the defaults stay: kAbnormalExit and no signal.
  ChildEnd end;
  if (reaped > 0 && WIFEXITED(status)) {
    end.exit_status = WEXITSTATUS(status);
  } else if (reaped > 0 && WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
  end.peak_rss_kib = usage.ru_maxrss;  // kilobytes on Linux
  end_ = end;
  pid_ = -1;
}

ChildEnd ChildProcess::wait_for_end() {
  reap(0);
  return end_.value_or(ChildEnd{});
}

bool ChildProcess::finished() {
  reap(WNOHANG);
  return end_.has_value();
}

void ChildProcess::kill(int signal) {
  // Until it is reaped the pid stays the child's, even once it has ended.
  if (pid_ > 0) {
    ::kill(pid_, signal);
  }
}

int run_in_child(const std::function<int()>& body) {
  return ChildProcess(body).wait();
}

std::string text_from_child(const std::function<std::string()>& body,
                            std::optional<std::uint64_t> file_size_limit) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return "no pipe";
  }
  // The child is reaped before the pipe is read, so the text has to fit into the pipe's buffer; a
  // longer one blocks the write until the alarm ends the child.
  const int status = run_in_child([&] {
    ::close(ends[0]);
    ::alarm(kChildSeconds);
    const rlim_t size = file_size_limit ? static_cast<rlim_t>(*file_size_limit) : RLIM_INFINITY;
    const rlimit limit{size, size};
    const std::string text = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? body() : "no file-size limit";
    const bool sent =
        ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return sent ? 0 : 1;
  });
  ::close(ends[1]);
  std::string text;
  char buffer[512];
  ssize_t count = 0;
  // Reading ends at end of file, which comes only because the parent's own write end is closed by
  // now.
  while ((count = ::read(ends[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(ends[0]);
  return status == 0 ? text : "child ended abnormally: " + text;
}

bool drop_root_privileges() {
  if (::geteuid() != 0) {
    return true;
  }
  // Group before user, since nobody may not change groups.
  return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && ::geteuid() != 0;
}

std::optional<std::string> permission_bits_unavailable() {
  if (::geteuid() != 0) {
    return std::nullopt;
  }
  using std::filesystem::perms;
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  // Entering a directory takes search permission on every one above it: for /tmp the loop checks
  // /tmp, then /. The root is its own parent, hence the break below.
  for (std::filesystem::path dir = temporary; !dir.empty(); dir = dir.parent_path()) {
    const perms mode = std::filesystem::status(dir, error).permissions();
    if (error || (mode & perms::others_exec) == perms::none) {
      return "user nobody cannot enter " + dir.string() + ", where the tests make their files";
    }
    if (dir == dir.root_path()) {
      break;
    }
  }
  return std::nullopt;
}

}  // namespace fm::testing
