#pragma once

// What kind of file system holds the home, as far as the locks and the nodes of
// other machines care: how far its byte-range locks reach, and whether its client
// caches names, so that one machine sees another's changes late. For --check to
// tell the sysop; the programs lock the same way on every kind.

#include <optional>
#include <string>

#include "run/result.h"

namespace fm {

// Where a mount was found: its type as the system names it ("ext4", "nfs4",
// "cifs", "fuse.sshfs") and its options, comma-separated.
struct MountFound {
  std::string type;
  std::string options;
};

struct FileSystemKind {
  std::string type;
  bool network = false;
  // Whether a byte-range lock taken here keeps out the programs of other machines
  // that use the same files.
  bool locks_reach_other_machines = false;
  // Why they do not, or what keeps them working; empty on a local file system.
  std::string lock_note;
  // How late this client may see another machine's changes, and the option that
  // shortens it; empty where it sees them at once.
  std::string lag_note;
};

// The rules for each kind of mount, from its type and options.
FileSystemKind file_system_kind(const MountFound& mount);

// The platform's part: the mount that holds path (a directory); none where the
// system does not tell.
Result<std::optional<MountFound>> mount_of(const std::string& path);
// Whether the file system that holds path keeps extended attributes (access lists
// among them); where it has none, the files replaced keep none either.
bool keeps_extended_attributes(const std::string& path);

}  // namespace fm
