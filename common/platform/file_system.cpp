// The kinds of file system the home may lie on, by their type and mount options.

#include "platform/file_system.h"

#include <string_view>

namespace fm {
namespace {

bool has_option(std::string_view options, std::string_view option) {
  while (!options.empty()) {
    const std::size_t end = options.find(',');
    const std::string_view one = options.substr(0, end);
    if (one == option || (option.back() == '=' && one.substr(0, option.size()) == option)) {
      return true;
    }
    if (end == std::string_view::npos) {
      break;
    }
    options.remove_prefix(end + 1);
  }
  return false;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

FileSystemKind file_system_kind(const MountFound& mount) {
  FileSystemKind kind;
  kind.type = mount.type;
  const std::string_view type = mount.type;
  const std::string_view options = mount.options;
  if (starts_with(type, "nfs")) {
    kind.network = true;
    const bool local = has_option(options, "nolock") || (has_option(options, "local_lock=") &&
                                                         !has_option(options, "local_lock=none"));
    kind.locks_reach_other_machines = !local;
    kind.lock_note = local
                         ? "mounted with nolock or local_lock, so its locks reach this machine only"
                         : "its locks reach the server and every machine that mounts it";
    kind.lag_note =
        has_option(options, "lookupcache=none")
            ? ""
            : "the client caches names and attributes (lookupcache, actimeo): another machine's "
              "calls and releases of the lock may be seen that much later; lookupcache=none "
              "shortens it";
  } else if (type == "cifs" || type == "smb3" || type == "smbfs") {
    kind.network = true;
    const bool local = has_option(options, "nobrl");
    kind.locks_reach_other_machines = !local;
    kind.lock_note = local ? "mounted with nobrl, so its locks reach this machine only"
                           : "its locks reach the server and every machine that mounts it";
    kind.lag_note = has_option(options, "actimeo=0")
                        ? ""
                        : "the client caches attributes (actimeo): another machine's changes "
                          "may be seen a second or so later; actimeo=0 shortens it";
  } else if (starts_with(type, "fuse")) {
    const bool sshfs = type == "fuse.sshfs";
    kind.network = sshfs || type == "fuse.smbnetfs" || type == "fuse.rclone" ||
                   type == "fuse.s3fs" || type == "fuse.gcsfuse";
    kind.locks_reach_other_machines = false;
    kind.lock_note = "a FUSE file system: its locks reach this machine only";
    if (sshfs) {
      kind.lag_note =
          "sshfs caches names and attributes for 20 s unless mounted with -o cache=no (about "
          "1 s then): another machine's calls and releases of the lock are seen that much later";
    }
  } else if (type == "network share") {
    kind.network = true;
    kind.locks_reach_other_machines = true;
    kind.lock_note = "a network share: its locks reach the server and every machine that uses it";
  }
  return kind;
}

}  // namespace fm
