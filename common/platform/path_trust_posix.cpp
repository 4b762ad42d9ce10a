// Owners and write rights of the entries on the way to a file, on POSIX systems.

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/descriptor_posix.h"
#include "platform/path_trust.h"

namespace fm {
namespace {

using posix::last_error;

// The owners whose files a run may trust: root, the running user and the home's.
struct TrustedOwners {
  uid_t runner;
  uid_t home_owner;
  bool hold(uid_t owner) const { return owner == 0 || owner == runner || owner == home_owner; }
};

// A sticky directory passes only above the ones that hold the configuration or
// the home: in the home itself another user could still add a case variant of the
// configuration's name, or remove one of their own, between its judgement and its
// reading.
std::optional<ForeignWriter> judged(const std::string& name, const struct stat& status,
                                    TrustedOwners owners, bool sticky_passes) {
  if (!owners.hold(status.st_uid)) {
    return ForeignWriter{name, "belongs to another user"};
  }
  const bool sticky_directory = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
  if (sticky_directory && sticky_passes) {
    return std::nullopt;
  }
  if ((status.st_mode & S_IWOTH) != 0) {
    return ForeignWriter{name, "is writable by everyone"};
  }
  if ((status.st_mode & S_IWGRP) != 0) {
    return ForeignWriter{name, "is writable by its group"};
  }
  return std::nullopt;
}

// The entry at name, then each directory above it up to the root; the first
// strict ones of them without the sticky directory's exception.
Result<std::optional<ForeignWriter>> judged_upwards(std::string name, const std::string& path,
                                                    TrustedOwners owners, int strict) {
  for (int level = 0;; ++level) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0) {
      return last_error(path);
    }
    if (std::optional<ForeignWriter> writer = judged(name, status, owners, level >= strict)) {
      return writer;
    }
    if (name == "/") {
      return std::optional<ForeignWriter>();
    }
    name = posix::parent_name(name);
  }
}

}  // namespace

Result<std::string> resolved_location(const std::string& path) {
  std::string absolute = path;
  if (path.empty() || path.front() != '/') {
    std::vector<char> directory(PATH_MAX);
    if (::getcwd(directory.data(), directory.size()) == nullptr) {
      return last_error(path);
    }
    absolute = posix::joined_name(directory.data(), path);
  }
  Result<std::string> location = posix::followed_name(absolute);
  if (!location) {
    return SysError{path, location.error().reason};
  }
  if (location->size() > 1 && location->back() == '/') {
    location->pop_back();
  }
  return location;
}

Result<std::optional<ForeignWriter>> foreign_writer(const std::string& file,
                                                    const std::string& home, RunBy by) {
  const std::string home_location = TRY(resolved_location(home.empty() ? "." : home));
  struct stat home_status {};
  if (::stat(home_location.c_str(), &home_status) != 0) {
    return last_error(home);
  }
  const TrustedOwners owners{by == RunBy::kRoot ? 0 : ::geteuid(), home_status.st_uid};
  // The home, then the configuration and the directory that holds it.
  if (std::optional<ForeignWriter> writer = TRY(judged_upwards(home_location, home, owners, 1))) {
    return writer;
  }
  return judged_upwards(TRY(resolved_location(file)), file, owners, 2);
}

}  // namespace fm
