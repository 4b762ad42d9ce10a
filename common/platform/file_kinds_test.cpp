// FIFOs, devices and symbolic links at a system file's name, which only a POSIX
// system makes this way.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "child_process.h"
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

}  // namespace
}  // namespace fm
