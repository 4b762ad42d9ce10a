#pragma once

// The one owner of an open file descriptor: closed when its owner goes, moved
// rather than copied, so a descriptor is never closed twice or leaked.

#include <utility>

namespace fm {

class UniqueDescriptor {
 public:
  UniqueDescriptor() = default;
  explicit UniqueDescriptor(int handle) : handle_(handle) {}
  UniqueDescriptor(UniqueDescriptor&& other) noexcept : handle_(other.release()) {}
  UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
    if (this != &other) {
      static_cast<void>(close());
      handle_ = other.release();
    }
    return *this;
  }
  UniqueDescriptor(const UniqueDescriptor&) = delete;
  UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
  // A descriptor still open here was abandoned on an error path; its close status
  // no longer matters.
  ~UniqueDescriptor() { static_cast<void>(close()); }

  int get() const { return handle_; }
  bool is_open() const { return handle_ >= 0; }
  int release() { return std::exchange(handle_, -1); }
  // Closes the descriptor, if open: 0, or the system's error number. The
  // descriptor is given up even when the close reports an error.
  int close();

 private:
  int handle_ = -1;
};

}  // namespace fm
