// Whole-file replacement on POSIX systems: a temporary file beside the old one,
// fsync, then rename, which puts the new file in place in one step.

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/descriptor_posix.h"
#include "platform/file_replace.h"
#include "platform/unique_descriptor.h"

namespace fm {
namespace {

using posix::last_error;

// A name taken already (by chance, or by someone who made it first): another
// random name is tried, as often as this.
constexpr int kNameAttempts = 100;
constexpr mode_t kPermissionBits = 07777;
// A rename that the file system refuses while another program has the old file
// open (an SMB client answers EEXIST, others EBUSY or EACCES) is tried again
// this often, a pause apart: a reader holds the file open for a moment.
constexpr int kRefusedRenameTries = 50;
constexpr std::chrono::milliseconds kRefusedRenamePause{20};

bool is_rename_refusal(int error) {
  return error == EEXIST || error == EBUSY || error == ETXTBSY || error == EACCES;
}

// The file to be replaced, open for writing, and its status; none when there is no
// file yet. It must be a regular file that we may write, which is what the open
// tells: the failure is the one that open has always given.
struct OldFile {
  UniqueDescriptor descriptor;
  struct stat status;
};

Result<std::optional<OldFile>> open_replaced_file(const std::string& target,
                                                  const std::string& path) {
  UniqueDescriptor writable(posix::open_descriptor(target, O_WRONLY));
  if (!writable.is_open()) {
    if (errno == ENOENT) {
      return std::optional<OldFile>();
    }
    return posix::opening_error(path);
  }
  TRY(posix::require_regular(writable.get(), path));
  struct stat status {};
  if (::fstat(writable.get(), &status) != 0) {
    return last_error(path);
  }
  return std::optional<OldFile>(OldFile{std::move(writable), status});
}

// A new file beside the target under a name that nobody could foresee, created
// exclusively and never through a link. Created with the mode any new file gets
// (the umask applied), like the old file once was.
Result<std::pair<std::string, int>> create_temporary(const std::string& target,
                                                     const std::string& path) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = temporary_name(target);
    const int handle = posix::open_descriptor(name, O_WRONLY | O_CREAT | O_EXCL);
    if (handle >= 0) {
      return std::pair(std::move(name), handle);
    }
    if (errno != EEXIST) {
      return last_error(path);
    }
  }
  return SysError{path, std::strerror(EEXIST)};
}

// EOPNOTSUPP and ENOTSUP are one value on Linux, not on every system.
bool is_unsupported(int error) {
  // NOLINTNEXTLINE(misc-redundant-expression)
  return error == ENOTSUP || error == EOPNOTSUPP;
}

// The names of a file's extended attributes (its access list among them); none
// on a file system that has no extended attributes.
Result<std::vector<std::string>> attribute_names(int handle, const std::string& path) {
  std::string list;
  for (;;) {
    const ssize_t length = ::flistxattr(handle, nullptr, 0);
    if (length < 0) {
      if (is_unsupported(errno)) {
        return std::vector<std::string>();
      }
      return last_error(path);
    }
    list.assign(static_cast<std::size_t>(length), '\0');
    const ssize_t listed = length == 0 ? 0 : ::flistxattr(handle, list.data(), list.size());
    if (listed >= 0) {
      list.resize(static_cast<std::size_t>(listed));
      break;
    }
    if (errno != ERANGE) {  // ERANGE: one was added meanwhile
      return last_error(path);
    }
  }
  std::vector<std::string> names;
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = list.find('\0', start);
    names.push_back(list.substr(start, end - start));
    start = end == std::string::npos ? list.size() : end + 1;
  }
  return names;
}

// The value of one attribute; none when the file no longer has it.
Result<std::optional<std::string>> attribute_value(int handle, const std::string& name,
                                                   const std::string& path) {
  for (;;) {
    const ssize_t length = ::fgetxattr(handle, name.c_str(), nullptr, 0);
    if (length < 0) {
      if (errno == ENODATA) {
        return std::optional<std::string>();
      }
      return last_error(path);
    }
    std::string value(static_cast<std::size_t>(length), '\0');
    const ssize_t read = ::fgetxattr(handle, name.c_str(), value.data(), value.size());
    if (read >= 0) {
      value.resize(static_cast<std::size_t>(read));
      return std::optional<std::string>(std::move(value));
    }
    if (errno != ERANGE) {
      return last_error(path);
    }
  }
}

// The old file's extended attributes, its access list among them, set on the new
// one, and those the new one inherited (a directory's default access list) and
// the old one did not have removed. A file system without extended attributes
// keeps none; any other failure fails the update, so that an access list is
// never lost without a word (another node's user would be shut out later).
Status copy_attributes(int from, int to, const std::string& path) {
  for (const std::string& name : TRY(attribute_names(to, path))) {
    if (!TRY(attribute_value(from, name, path)) && ::fremovexattr(to, name.c_str()) != 0 &&
        errno != ENODATA) {
      return last_error(path);
    }
  }
  for (const std::string& name : TRY(attribute_names(from, path))) {
    const std::optional<std::string> value = TRY(attribute_value(from, name, path));
    if (value && ::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0 &&
        !is_unsupported(errno)) {
      return last_error(path);
    }
  }
  return ok_status();
}

// The old file's group, its owner where the system lets us give it (root may hand
// the new file back to the BBS's own user), its extended attributes and its
// permission bits. The group is set apart from the owner, since an ordinary user
// may give a file a group of their own but never another owner. A refusal of the
// group (a user not in it) leaves the new file with the group it was created with;
// a refusal of what the user may do is a failure (give_owner).
Status copy_rights(int handle, const OldFile& old, const std::string& path) {
  struct stat own {};
  if (::fstat(handle, &own) != 0) {
    return last_error(path);
  }
  if (own.st_gid != old.status.st_gid) {
    TRY(posix::give_owner(handle, static_cast<uid_t>(-1), old.status.st_gid, path));
  }
  if (own.st_uid != old.status.st_uid) {
    TRY(posix::give_owner(handle, old.status.st_uid, static_cast<gid_t>(-1), path));
  }
  TRY(copy_attributes(old.descriptor.get(), handle, path));
  // After the owner: a change of owner clears the set-user-ID bit. After the access
  // list, which the bits then agree with.
  if (::fchmod(handle, old.status.st_mode & kPermissionBits) != 0) {
    return last_error(path);
  }
  return ok_status();
}

FileIdentity identity_in(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

// Whether target names the file expected (none: no file at all).
Result<bool> names_expected(const std::string& target, std::optional<FileIdentity> expected,
                            const std::string& path) {
  struct stat named {};
  if (::stat(target.c_str(), &named) != 0) {
    if (errno != ENOENT) {
      return last_error(path);
    }
    return !expected;
  }
  return expected && identity_in(named) == *expected;
}

// Puts temporary at target only where no file is: a hard link, which fails when
// the name is taken, then the temporary name removed. A file system without hard
// links (FAT) is left with a look at the name just before the rename.
Result<bool> place_where_none_is(const std::string& temporary, const std::string& target,
                                 const std::string& path) {
  if (::link(temporary.c_str(), target.c_str()) == 0) {
    static_cast<void>(::unlink(temporary.c_str()));
    return true;
  }
  if (errno == EEXIST) {
    return false;
  }
  if (errno != EPERM && !is_unsupported(errno)) {
    return last_error(path);
  }
  if (!TRY(names_expected(target, std::nullopt, path))) {
    return false;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    return last_error(path);
  }
  return true;
}

// A try for the exclusive lock on the old file, as commit_over waits for it.
Result<bool> try_exclusive_lock(int handle, const std::string& path) {
  const int error = posix::try_whole_file_lock(handle, F_WRLCK);
  if (error != 0 && !posix::is_lock_conflict(error)) {
    return SysError{path, std::strerror(error)};
  }
  return error == 0;
}

}  // namespace

Result<FileReplacement> FileReplacement::begin(const std::string& path,
                                               std::chrono::seconds stale_after) {
  std::string target = TRY(posix::followed_name(path));
  if (std::filesystem::path(target).filename().empty()) {
    // No file name to create: the errors an open for writing gives such a name.
    return SysError{path, std::strerror(target.empty() ? ENOENT : EISDIR)};
  }
  const std::optional<OldFile> old = TRY(open_replaced_file(target, path));
  // Only housekeeping: a leftover that cannot be removed costs no write.
  static_cast<void>(remove_stale_temporaries(target, stale_after));
  auto [temporary, handle] = TRY(create_temporary(target, path));
  FileReplacement replacement(path, std::move(target), temporary, File(handle, temporary));
  if (old) {
    TRY(copy_rights(handle, *old, path));
  } else {
    TRY(posix::fit_to_directory(handle, temporary, path));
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

// The rename, tried again for a while where the file system refuses it because
// the old file is open elsewhere; still_expected, asked before each try again,
// ends the tries with false when the name holds another file by then.
Result<bool> FileReplacement::rename_into_place(
    const std::function<Result<bool>()>& still_expected) {
  for (int attempt = 1;; ++attempt) {
    if (::rename(temporary_.c_str(), target_.c_str()) == 0) {
      temporary_.clear();
      return true;
    }
    if (!is_rename_refusal(errno) || attempt == kRefusedRenameTries) {
      return last_error(path_);
    }
    std::this_thread::sleep_for(kRefusedRenamePause);
    if (!TRY(still_expected())) {
      return false;
    }
  }
}

Status FileReplacement::commit() {
  TRY(flush());
  TRY(rename_into_place([] { return Result<bool>(true); }));
  return ok_status();
}

// Every writer that renames over the old file holds its lock meanwhile, so the
// name, once found holding the loaded file under that lock, holds it until our
// rename. The loaded file stays open throughout, so that its number cannot be
// given to a new file meanwhile. The lock is advisory: readers never notice it.
// One that cannot be had in time (a reader holding a lock on the file) leaves the
// check alone.
Result<bool> FileReplacement::commit_over(std::optional<File>& loaded, const LockWait& wait) {
  TRY(flush());
  if (!loaded) {
    const bool placed = TRY(place_where_none_is(temporary_, target_, path_));
    if (placed) {
      temporary_.clear();
    }
    return placed;
  }
  const int handle = static_cast<int>(loaded->descriptor_.get());
  TRY(wait_for_lock(LockWait{kReplacedFileLockWait, wait.stop}, path_,
                    [&] { return try_exclusive_lock(handle, path_); }));
  const FileIdentity identity = TRY(loaded->identity());
  if (!TRY(names_expected(target_, identity, path_))) {
    TRY(loaded->close());
    return false;
  }
  if (::rename(temporary_.c_str(), target_.c_str()) == 0) {
    temporary_.clear();
    TRY(loaded->close());
    return true;
  }
  if (!is_rename_refusal(errno)) {
    return last_error(path_);
  }
  // A file system that refuses a rename over a file open anywhere (this one's
  // descriptor included): the old file closed, its name checked before each try.
  TRY(loaded->close());
  const bool placed =
      TRY(rename_into_place([&] { return names_expected(target_, identity, path_); }));
  return placed;
}

bool lost_temporary(const SysError& error) {
  return error.reason == std::strerror(ENOENT);
}

}  // namespace fm
