#pragma once

// The one owner of an open file descriptor: closed when its owner goes, moved
// rather than copied, so a descriptor is never closed twice or leaked. The value
// is wide enough for any system's kind: a POSIX descriptor or a Windows handle,
// with -1 for none on both (it is also the value of Windows' invalid handle).

#include <cstdint>
#include <utility>

namespace fm {

using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

class UniqueDescriptor {
 public:
  UniqueDescriptor() = default;
  explicit UniqueDescriptor(NativeHandle handle) : handle_(handle) {}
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

  NativeHandle get() const { return handle_; }
  bool is_open() const { return handle_ != kNoHandle; }
  NativeHandle release() { return std::exchange(handle_, kNoHandle); }
  // Closes the descriptor, if open: 0, or the system's error number. The
  // descriptor is given up even when the close reports an error.
  int close();

 private:
  NativeHandle handle_ = kNoHandle;
};

}  // namespace fm
