#include "platform/file_system.h"

#include <gtest/gtest.h>

namespace fm {
namespace {

struct MountCase {
  const char* type;
  const char* options;
  bool network;
  bool locks_reach_other_machines;
  bool lags;
};

// The mount options that decide how far the locks reach and whether names lag.
constexpr MountCase kMounts[] = {
    {"ext4", "rw,relatime", false, false, false},
    {"nfs4", "rw,vers=4.2,local_lock=none", true, true, true},
    {"nfs", "rw,nolock", true, false, true},
    {"nfs4", "rw,local_lock=all,lookupcache=none", true, false, false},
    {"cifs", "rw,vers=3.1.1", true, true, true},
    {"cifs", "rw,nobrl,actimeo=0", true, false, false},
    {"fuse.sshfs", "rw,user_id=0", true, false, true},
    {"fuse.smbnetfs", "rw", true, false, false},
    {"network share", "", true, true, false},
};

TEST(FileSystemKind, MountOptionsDecideTheLocksReachAndTheLag) {
  for (const MountCase& c : kMounts) {
    const FileSystemKind kind = file_system_kind(MountFound{c.type, c.options});
    EXPECT_EQ(kind.network, c.network) << c.type << " " << c.options;
    EXPECT_EQ(kind.locks_reach_other_machines, c.locks_reach_other_machines)
        << c.type << " " << c.options;
    EXPECT_EQ(!kind.lag_note.empty(), c.lags) << c.type << " " << c.options;
  }
}

}  // namespace
}  // namespace fm
