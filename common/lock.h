#pragma once

// The advisory lock that keeps recorders on different nodes, and the bulletin
// maker, from seeing each other's half-done work on the leaderboard file.

#include <string>

#include "result.h"

namespace fm {

class LockFile {
 public:
  LockFile() = default;
  LockFile(LockFile&& other) noexcept;
  LockFile& operator=(LockFile&& other) noexcept;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile();

  // home + "FASTMOVE.LCK", created when missing, never deleted. Open it once per process.
  static Result<LockFile> open(const std::string& home);

  // Block until the lock is held.
  Status lock_exclusive();
  Status lock_shared();
  void unlock();

  const std::string& path() const { return path_; }

 private:
  LockFile(int handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  int handle_ = -1;
  std::string path_;
};

std::string lock_path(const std::string& home);

}  // namespace fm
