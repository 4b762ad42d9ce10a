// The lock directory on POSIX systems: mkdir, an exclusive create of the owner
// record, and who this process is as the system tells it.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string_view>

#include "platform/descriptor_posix.h"
#include "platform/lock_directory.h"
#include "platform/unique_descriptor.h"

namespace fm {
namespace {

using posix::last_error;

// Bytes enough for any record the programs write; more is no record of theirs.
constexpr std::size_t kLongestRecord = 1024;

// The first line of one of the kernel's own files under /proc; empty where it
// cannot be read. Opened directly: /proc is the system's, not the shared home, so
// the link rule's walk of every component (and the library's streams, some
// hundreds of KiB of a static program's memory) would buy nothing here.
std::string first_line_of(const std::string& path) {
  const UniqueDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.is_open()) {
    return "";
  }
  std::array<char, 4096> bytes;
  const ssize_t length = ::read(file.get(), bytes.data(), bytes.size());
  if (length <= 0) {
    return "";
  }
  const std::string_view text(bytes.data(), static_cast<std::size_t>(length));
  return std::string(text.substr(0, text.find('\n')));
}

// Where a process number means this process: the boot of the system, and the
// process namespace (a container's numbers are its own).
std::string boot_of_this_system() {
  std::string boot = first_line_of("/proc/sys/kernel/random/boot_id");
  std::array<char, PATH_MAX> namespace_name{};
  const ssize_t length =
      ::readlink("/proc/self/ns/pid", namespace_name.data(), namespace_name.size() - 1);
  if (length > 0) {
    boot += " " + std::string(namespace_name.data(), static_cast<std::size_t>(length));
  }
  return boot;
}

// A process's start, in clock ticks since boot (the 22nd field of its stat), which
// tells it from a later process given the same number; empty where unknown.
std::string start_of(long process) {
  const std::string stat = first_line_of("/proc/" + std::to_string(process) + "/stat");
  // The command name, in parentheses, may hold blanks: the fields are counted
  // from its end.
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) {
    return "";
  }
  // Fields are single-blank separated after the name; the state is the third.
  std::string_view rest = std::string_view(stat).substr(name_end + 1);
  for (int index = 3; index <= 22; ++index) {
    const std::size_t begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) {
      return "";
    }
    rest.remove_prefix(begin);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    if (index == 22) {
      return std::string(rest.substr(0, end));
    }
    rest.remove_prefix(end);
  }
  return "";
}

}  // namespace

LockOwner this_process_owner() {
  std::array<char, 256> host{};
  if (::gethostname(host.data(), host.size() - 1) != 0) {
    host[0] = '\0';
  }
  const long process = static_cast<long>(::getpid());
  return LockOwner{host.data(), boot_of_this_system(), process, start_of(process), ""};
}

bool local_process_gone(const LockOwner& owner) {
  if (owner.process <= 0 || owner.process > INT_MAX) {
    return true;
  }
  if (::kill(static_cast<pid_t>(owner.process), 0) != 0 && errno == ESRCH) {
    return true;
  }
  // A live process of that number started at another time is another process.
  const std::string start = start_of(owner.process);
  return !start.empty() && !owner.start.empty() && start != owner.start;
}

namespace lock_directory_ops {

// Made as a new lock file is: group read and write (and search) in a home its
// group may write, else the owner's alone; fit_directory then gives it the home's
// group, once the record is in it.
Result<bool> make(const std::string& path) {
  struct stat home {};
  if (::stat(posix::directory_of(path).c_str(), &home) != 0) {
    return last_error(path);
  }
  const mode_t mode = (home.st_mode & S_IWGRP) != 0 ? 0770 : 0700;
  if (::mkdir(path.c_str(), mode) != 0) {
    if (errno == EEXIST) {
      return false;
    }
    return last_error(path);
  }
  return true;
}

void fit_directory(const std::string& path) {
  UniqueDescriptor made(posix::open_descriptor(path, O_RDONLY | O_DIRECTORY));
  if (made.is_open()) {
    static_cast<void>(posix::fit_to_directory(made.get(), path, path));
  }
}

Result<bool> remove_empty(const std::string& path) {
  if (::rmdir(path.c_str()) == 0 || errno == ENOENT) {
    return true;
  }
  if (errno == ENOTEMPTY || errno == EEXIST) {
    return false;
  }
  return last_error(path);
}

Status rename_directory(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return last_error(from);
  }
  return ok_status();
}

Result<bool> move_into_place(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) {
    return true;
  }
  // An SFTP server answers a refused move with a failure that sshfs reports as
  // EPERM, as a sticky home does for another user's lock: a lock there is taken.
  // A client whose view of the names lags may also answer ENOENT while the names
  // change under it: the next try sees.
  if (errno == ENOTEMPTY || errno == EEXIST || errno == ENOENT || errno == EPERM) {
    return false;
  }
  return last_error(to);
}

Status require_directory(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    // Gone since the name was found taken: the next try makes it.
    return errno == ENOENT ? ok_status() : Status(last_error(path));
  }
  if (!S_ISDIR(status.st_mode)) {
    return SysError{path, std::strerror(ENOTDIR)};
  }
  return ok_status();
}

namespace {

// The whole text written to a file just opened, which is then closed; a file
// that could not be written whole is removed.
Status write_whole(UniqueDescriptor file, const std::string& path, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t step = ::write(file.get(), text.data() + written, text.size() - written);
    if (step < 0 && errno == EINTR) {
      continue;
    }
    if (step <= 0) {
      const SysError error = last_error(path);
      ::unlink(path.c_str());
      return error;
    }
    written += static_cast<std::size_t>(step);
  }
  if (::close(static_cast<int>(file.release())) != 0) {
    const SysError error = last_error(path);
    ::unlink(path.c_str());
    return error;
  }
  return ok_status();
}

}  // namespace

Result<bool> create_record(const std::string& path, const std::string& text) {
  UniqueDescriptor created(posix::open_descriptor(path, O_WRONLY | O_CREAT | O_EXCL, 0660));
  if (!created.is_open()) {
    if (errno == EEXIST || errno == ENOENT) {
      return false;
    }
    return last_error(path);
  }
  static_cast<void>(posix::fit_to_directory(static_cast<int>(created.get()), path, path));
  TRY(write_whole(std::move(created), path, text));
  return true;
}

Result<std::optional<std::string>> read_record(const std::string& path) {
  UniqueDescriptor opened(posix::open_descriptor(path, O_RDONLY));
  if (!opened.is_open()) {
    if (errno == ENOENT) {
      return std::optional<std::string>();
    }
    return last_error(path);
  }
  std::string text(kLongestRecord, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t step = ::read(opened.get(), text.data() + filled, text.size() - filled);
    if (step < 0 && errno == EINTR) {
      continue;
    }
    if (step < 0) {
      return last_error(path);
    }
    if (step == 0) {
      break;
    }
    filled += static_cast<std::size_t>(step);
  }
  text.resize(filled);
  return std::optional<std::string>(std::move(text));
}

Result<std::optional<std::int64_t>> modified_ns(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      return std::optional<std::int64_t>();
    }
    return last_error(path);
  }
  constexpr std::int64_t kNanoseconds = 1000000000;
  return std::optional<std::int64_t>(std::int64_t{status.st_mtim.tv_sec} * kNanoseconds +
                                     status.st_mtim.tv_nsec);
}

}  // namespace lock_directory_ops
}  // namespace fm
