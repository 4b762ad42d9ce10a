// FIFOs, devices and symbolic links at a system file's name, which only a POSIX
// system makes this way.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "child_process.h"
#include "platform/descriptor_posix.h"
#include "platform/file.h"
#include "temp_dir.h"

namespace fm {
namespace {

using testing::TempDir;

// Whatever else stands at a system file's name is refused at once: opening a FIFO
// must not wait for a writer that never comes.
TEST(File, OnlyRegularFilesAreOpened) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("FIFO").c_str(), 0666), 0);
  std::filesystem::create_symlink("/dev/zero", dir.file("DEVICE"));
  dir.write("REGULAR", "x");
  std::filesystem::create_symlink(dir.file("REGULAR"), dir.file("LINK"));
  const int status = testing::run_in_child([&] {
    ::alarm(10);
    int failures = 0;
    for (const char* name : {"FIFO", "DEVICE"}) {
      const Result<File> read = File::open_read(dir.file(name));
      const Result<std::optional<File>> update = File::open_update_if_present(dir.file(name));
      failures += read.ok() || read.error().reason != "Not a regular file";
      failures += update.ok() || update.error().reason != "Not a regular file";
    }
    Result<File> linked = File::open_read(dir.file("LINK"));
    failures += !linked.ok() || linked->size().value() != 1;
    return failures;
  });
  EXPECT_EQ(status, 0) << "openings that were not refused as not regular files";
}

// The open walks the directories of a resolved name without following a link: a
// directory swapped for a link after the name was resolved (by whoever may write
// the directory above it) fails the open instead of leading it into the link's
// target. A link that may be followed is followed before, by the resolution.
TEST(File, ADirectorySwappedForALinkAfterTheResolutionFailsTheOpen) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "real");
  dir.write("real/file", "x");
  std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "swapped");

  const int direct = posix::open_descriptor(dir.file("real/file"), O_RDONLY);
  EXPECT_GE(direct, 0);
  ::close(direct);
  const std::pair<const char*, int> opens[] = {{"swapped/file", O_RDONLY},
                                               {"swapped/new", O_WRONLY | O_CREAT | O_EXCL}};
  for (const auto& [name, flags] : opens) {
    const int swapped = posix::open_descriptor(dir.file(name), flags);
    EXPECT_LT(swapped, 0) << name;
    if (swapped >= 0) {
      ::close(swapped);
    }
  }
  EXPECT_FALSE(dir.exists("real/new")) << "created through the link";
  Result<File> resolved = File::open_read(dir.file("swapped/file"));
  ASSERT_TRUE(resolved.ok()) << resolved.error().reason;
  EXPECT_EQ(resolved->size().value(), 1U);
}

}  // namespace
}  // namespace fm
