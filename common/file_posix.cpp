// Files on POSIX systems: one descriptor per File, positioned reads and writes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "descriptor_posix.h"
#include "file.h"

namespace fm {
namespace {

using posix::is_refusal;
using posix::last_error;
using posix::open_descriptor;

}  // namespace

File::File(File&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
  other.handle_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) {
      ::close(handle_);
    }
    handle_ = other.handle_;
    path_ = std::move(other.path_);
    other.handle_ = -1;
  }
  return *this;
}

// A File still open here was abandoned on an error path; its close status no longer matters.
File::~File() {
  if (handle_ >= 0) {
    ::close(handle_);
  }
}

Result<File> File::open_read(const std::string& path) {
  const int handle = open_descriptor(path, O_RDONLY);
  if (handle < 0) {
    return last_error(path);
  }
  return File(handle, path);
}

Result<File> File::open_update(const std::string& path) {
  const int handle = open_descriptor(path, O_RDWR | O_CREAT);
  if (handle < 0) {
    return last_error(path);
  }
  return File(handle, path);
}

Result<std::optional<File>> File::open_any_or_none(const std::string& path) {
  int handle = open_descriptor(path, O_RDWR | O_CREAT);
  if (handle < 0 && is_refusal(errno)) {
    handle = open_descriptor(path, O_WRONLY | O_CREAT);
  }
  if (handle < 0 && is_refusal(errno)) {
    // Creation was refused, so a file that is not there now stays missing.
    handle = open_descriptor(path, O_RDONLY);
    if (handle < 0 && errno == ENOENT) {
      return std::optional<File>();
    }
  }
  if (handle < 0) {
    return last_error(path);
  }
  return std::optional<File>(File(handle, path));
}

Result<File> File::open_any(const std::string& path) {
  Result<std::optional<File>> opened = open_any_or_none(path);
  if (!opened) {
    return opened.error();
  }
  if (!opened.value().has_value()) {
    return SysError{path, std::strerror(ENOENT)};
  }
  return std::move(*opened.value());
}

Result<File> File::create_truncated(const std::string& path) {
  const int handle = open_descriptor(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (handle < 0) {
    return last_error(path);
  }
  return File(handle, path);
}

Result<std::uint64_t> File::size() const {
  struct stat status {};
  if (::fstat(handle_, &status) != 0) {
    return last_error(path_);
  }
  return static_cast<std::uint64_t>(status.st_size);
}

Result<std::size_t> File::read_at(std::uint64_t offset, std::span<char> buffer) const {
  ssize_t count = -1;
  do {
    count = ::pread(handle_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    return last_error(path_);
  }
  return static_cast<std::size_t>(count);
}

Status File::write_at(std::uint64_t offset, std::string_view data) {
  while (!data.empty()) {
    const ssize_t count = ::pwrite(handle_, data.data(), data.size(), static_cast<off_t>(offset));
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

// The descriptor is released even when close reports an error, so it is never closed twice.
Status File::close() {
  const int handle = handle_;
  handle_ = -1;
  if (::close(handle) != 0) {
    return last_error(path_);
  }
  return ok_status();
}

Status remove_file(const std::string& path) {
  // unlink removes the name itself: of a symbolic link, the link goes and its target stays.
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
  static_cast<void>(::posix_fadvise(handle_, static_cast<off_t>(offset), static_cast<off_t>(length),
                                    POSIX_FADV_WILLNEED));
}

}  // namespace fm
