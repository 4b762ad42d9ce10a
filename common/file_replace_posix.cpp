// Whole-file replacement on POSIX systems: a temporary file beside the old one,
// fsync, then rename, which puts the new file in place in one step.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "descriptor_posix.h"
#include "file_replace.h"
#include "unique_descriptor.h"

namespace fm {
namespace {

using posix::last_error;

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;
// An abandoned temporary file of a killed run may hold a name already.
constexpr int kNameAttempts = 100;
constexpr mode_t kPermissionBits = 07777;

// The name that a write through path reaches: path itself, or the end of its
// chain of symbolic links, which need not exist yet (a dangling link).
Result<std::string> link_target(const std::string& path) {
  std::filesystem::path name(path);
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return name.string();
    }
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(name, error);
    if (error) {
      return SysError{path, error.message()};
    }
    name = next.is_absolute() ? next : name.parent_path() / next;
  }
  return SysError{path, std::strerror(ELOOP)};
}

// The status of the file to be replaced, none when there is no file yet. It must
// be a regular file that we may write, which is what an open for writing tells:
// the failure is the one that open has always given.
Result<std::optional<struct stat>> replaced_file_status(const std::string& target,
                                                        const std::string& path) {
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      return std::optional<struct stat>();
    }
    return last_error(path);
  }
  if (!S_ISREG(status.st_mode)) {
    return SysError{path, posix::kNotRegularFile};
  }
  const UniqueDescriptor writable(posix::open_descriptor(target, O_WRONLY));
  if (!writable.is_open()) {
    return last_error(path);
  }
  return std::optional<struct stat>(status);
}

// A new file beside the target, under a name that only this process uses. Created
// with the mode any new file gets (the umask applied), like the old file once was.
Result<std::pair<std::string, int>> create_temporary(const std::string& target,
                                                     const std::string& path) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name =
        target + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    int handle = -1;
    do {
      handle = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, posix::kCreateMode);
    } while (handle < 0 && errno == EINTR);
    if (handle >= 0) {
      return std::pair(std::move(name), handle);
    }
    if (errno != EEXIST) {
      return last_error(path);
    }
  }
  return SysError{path, std::strerror(EEXIST)};
}

// The old file's permission bits, and its owner and group where the system lets us
// give them: root may hand the new file to the BBS's own user, anyone else keeps
// the new file as any file they create, so a refusal there is no failure.
Status copy_rights(int handle, const struct stat& old, const std::string& path) {
  struct stat own {};
  if (::fstat(handle, &own) != 0) {
    return last_error(path);
  }
  if (own.st_uid != old.st_uid || own.st_gid != old.st_gid) {
    static_cast<void>(::fchown(handle, old.st_uid, old.st_gid));
  }
  // After the owner: a change of owner clears the set-user-ID bit.
  if (::fchmod(handle, old.st_mode & kPermissionBits) != 0) {
    return last_error(path);
  }
  return ok_status();
}

}  // namespace

Result<FileReplacement> FileReplacement::begin(const std::string& path) {
  std::string target = TRY(link_target(path));
  const std::optional<struct stat> old = TRY(replaced_file_status(target, path));
  if (std::filesystem::path(target).filename().empty()) {
    // No file name to create: the errors an open for writing gives such a name.
    return SysError{path, std::strerror(target.empty() ? ENOENT : EISDIR)};
  }
  auto [temporary, handle] = TRY(create_temporary(target, path));
  FileReplacement replacement(path, std::move(target), temporary, File(handle, temporary));
  if (old) {
    TRY(copy_rights(handle, *old, path));
  }
  return replacement;
}

FileReplacement::~FileReplacement() {
  if (!temporary_.empty()) {
    // Given up: the old file stays, and nothing of the new one is left behind.
    static_cast<void>(file_.close());
    ::unlink(temporary_.c_str());
  }
}

Status FileReplacement::commit() {
  if (Status synced = file_.sync(); !synced) {
    return named(synced.error());
  }
  if (Status closed = file_.close(); !closed) {
    return named(closed.error());
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    return last_error(path_);
  }
  temporary_.clear();
  return ok_status();
}

}  // namespace fm
