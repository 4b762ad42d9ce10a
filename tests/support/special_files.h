#pragma once

// What else than a regular file or a directory may stand at a file's name: FIFOs,
// sockets and links to devices, which only a POSIX system makes, and symbolic
// links, which Windows makes only for an administrator or in developer mode. One
// file per platform.

#include <optional>
#include <string>

namespace fm::testing {

// Why a FIFO, a socket or a link to a device cannot be made here, or nothing
// where they can.
std::optional<std::string> special_files_unavailable();
// Why a test cannot make symbolic links here, or nothing where it can.
std::optional<std::string> symbolic_links_unavailable();

// A FIFO at path; false when it could not be made.
bool make_fifo(const std::string& path);
// A socket bound to path, closed at once so that only its name stays; false when
// it could not be made.
bool make_socket(const std::string& path);

// Mounts the directory over itself read-only (a bind mount), so that what it holds
// lies on a read-only file system until unmount_read_only; the reason where that
// cannot be done (not root, no right to mount, Windows), or nothing once done.
std::optional<std::string> mount_read_only(const std::string& directory);
void unmount_read_only(const std::string& directory);

}  // namespace fm::testing
