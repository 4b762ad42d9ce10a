// The lock as every system takes it; the platform files hold how.

#include "lock.h"

#include "file_name.h"

namespace fm {

std::string lock_path(const std::string& home) {
  return home + "FASTMOVE.LCK";
}

Result<LockFile> LockFile::open(const std::string& home) {
  std::string path = TRY(resolve_path(lock_path(home)));
  Opened opened = TRY(open_file(path));
  return LockFile(std::move(opened.descriptor), std::move(path), std::move(opened.write_refusal));
}

Status LockFile::reopen() {
  Opened opened = TRY(open_file(path_));
  descriptor_ = std::move(opened.descriptor);
  write_refusal_ = std::move(opened.write_refusal);
  return ok_status();
}

// A lock counts only on the file that the name holds once it is granted: another
// process may have deleted or replaced the lock file while we waited.
Result<bool> LockFile::lock(LockKind kind, bool wait) {
  for (;;) {
    if (kind == LockKind::kExclusive && !write_refusal_.empty()) {
      return SysError{path_, write_refusal_};
    }
    if (!descriptor_.is_open()) {
      return true;
    }
    if (!TRY(set_lock(kind, wait))) {
      return false;
    }
    if (TRY(still_named())) {
      return true;
    }
    TRY(reopen());
  }
}

Status LockFile::lock_exclusive() {
  TRY(lock(LockKind::kExclusive, true));
  return ok_status();
}

Status LockFile::lock_shared() {
  TRY(lock(LockKind::kShared, true));
  return ok_status();
}

Result<bool> LockFile::try_lock_exclusive() {
  return lock(LockKind::kExclusive, false);
}

Result<bool> LockFile::try_lock_shared() {
  return lock(LockKind::kShared, false);
}

void LockFile::unlock() {
  if (descriptor_.is_open()) {
    release();
  }
}

}  // namespace fm
