// Files on POSIX systems: one descriptor per File, positioned reads and writes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/descriptor_posix.h"
#include "platform/file.h"

namespace fm {
namespace {

using posix::is_refusal;
using posix::last_error;
using posix::open_descriptor;
using posix::opening_error;

// Whether the directory of a name is there: a missing name in a missing directory
// is a failure (the home directory does not exist), not a missing file. Leaves
// errno as the failed look set it.
bool directory_exists(const std::string& name) {
  struct stat status {};
  return ::stat(posix::directory_of(name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

Result<File> File::adopt(NativeHandle handle, std::string path) {
  File file(handle, std::move(path));
  TRY(posix::require_regular(handle, file.path_));
  return file;
}

Result<File> File::open_read(const std::string& path) {
  const std::string name = TRY(posix::followed_name(path));
  const int handle = open_descriptor(name, O_RDONLY);
  if (handle < 0) {
    return opening_error(path);
  }
  return adopt(handle, path);
}

Result<std::optional<File>> File::open_update_if_present(const std::string& path) {
  const std::string name = TRY(posix::followed_name(path));
  const int handle = open_descriptor(name, O_RDWR);
  if (handle < 0 && errno == ENOENT) {
    return std::optional<File>();
  }
  if (handle < 0) {
    return opening_error(path);
  }
  return std::optional<File>(TRY(adopt(handle, path)));
}

Result<std::optional<File>> File::open_present(const std::string& path) {
  const std::string name = TRY(posix::followed_name(path));
  int handle = open_descriptor(name, O_RDONLY);
  if (handle < 0 && is_refusal(errno)) {
    handle = open_descriptor(name, O_WRONLY);
  }
  if (handle < 0 && errno == ENOENT && directory_exists(name)) {
    return std::optional<File>();
  }
  if (handle < 0) {
    return opening_error(path);
  }
  return std::optional<File>(TRY(adopt(handle, path)));
}

Result<std::uint64_t> File::size() const {
  struct stat status {};
  if (::fstat(descriptor_.get(), &status) != 0) {
    return last_error(path_);
  }
  return static_cast<std::uint64_t>(status.st_size);
}

Result<FileIdentity> File::identity() const {
  struct stat status {};
  if (::fstat(descriptor_.get(), &status) != 0) {
    return last_error(path_);
  }
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

Result<std::optional<FileIdentity>> identity_of(const std::string& path) {
  const std::string name = TRY(posix::followed_name(path));
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      return std::optional<FileIdentity>();
    }
    return last_error(path);
  }
  return std::optional<FileIdentity>(FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                                  static_cast<std::uint64_t>(status.st_ino)});
}

Result<std::size_t> File::read_at(std::uint64_t offset, std::span<char> buffer) const {
  ssize_t count = -1;
  do {
    count = ::pread(descriptor_.get(), buffer.data(), buffer.size(), static_cast<off_t>(offset));
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    return last_error(path_);
  }
  return static_cast<std::size_t>(count);
}

Status File::write_at(std::uint64_t offset, std::string_view data) {
  while (!data.empty()) {
    const ssize_t count =
        ::pwrite(descriptor_.get(), data.data(), data.size(), static_cast<off_t>(offset));
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count == 0) {
      errno = EIO;  // no progress and no reason given: report it as an I/O failure
    }
    if (count <= 0) {
      return last_error(path_);
    }
    data.remove_prefix(static_cast<std::size_t>(count));
    offset += static_cast<std::uint64_t>(count);
  }
  return ok_status();
}

Status File::sync() {
  while (::fsync(descriptor_.get()) != 0) {
    if (errno != EINTR) {
      return last_error(path_);
    }
  }
  return ok_status();
}

Status File::close() {
  if (const int error = descriptor_.close(); error != 0) {
    return SysError{path_, std::strerror(error)};
  }
  return ok_status();
}

Status remove_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) {
    return last_error(path);
  }
  return ok_status();
}

Status remove_file_if_present(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return last_error(path);
  }
  return ok_status();
}

void File::advise_will_read(std::uint64_t offset, std::uint64_t length) const {
  static_cast<void>(::posix_fadvise(descriptor_.get(), static_cast<off_t>(offset),
                                    static_cast<off_t>(length), POSIX_FADV_WILLNEED));
}

}  // namespace fm
