#include "platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "child_process.h"
#include "system_reasons.h"
#include "temp_dir.h"

namespace fm {
namespace {

using std::filesystem::perms;
using testing::TempDir;

std::string read_text(const File& file, std::uint64_t offset, std::size_t length) {
  std::string buffer(length, '?');
  Result<std::size_t> count = file.read_at(offset, buffer);
  EXPECT_TRUE(count.ok()) << count.error().reason;
  buffer.resize(count.ok() ? count.value() : 0);
  return buffer;
}

TEST(File, ErrorsNameTheFileAndTheSystemReason) {
  TempDir dir;
  const std::string missing_dir = dir.file("no-such-dir/FILE.DAT");
  const std::function<Status(const std::string&)> attempts[] = {
      [](const std::string& p) -> Status {
        Result<File> f = File::open_read(p);
        return f ? ok_status() : Status(f.error());
      },
      [](const std::string& p) -> Status {
        Result<std::optional<File>> f = File::open_present(p);
        return f ? ok_status() : Status(f.error());
      },
      [](const std::string& p) { return remove_file(p); },
  };
  for (const auto& attempt : attempts) {
    Status status = attempt(missing_dir);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().file, missing_dir);
    EXPECT_EQ(status.error().reason, testing::missing_directory_reason());
  }
  EXPECT_FALSE(File::open_read(dir.file("MISSING")).ok());
  EXPECT_FALSE(dir.exists("MISSING"));
}

// The pieces hold every byte once, in order, past a piece's length, and the reading
// ends where the sink wants no more; the head and a span stop at the file's end.
TEST(FileReaders, PiecesSpansAndHeadsHoldTheFileAsItIs) {
  TempDir dir;
  std::string bytes(kReadPiece * 2 + 5, '\0');
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    bytes[at] = static_cast<char>('a' + at % 26);
  }
  dir.write("LONG.DAT", bytes);
  const std::string path = dir.file("LONG.DAT");
  std::string taken;
  int pieces = 0;
  ASSERT_TRUE(read_pieces(path, [&](std::string_view piece) -> Result<bool> {
                taken += piece;
                ++pieces;
                return true;
              }).ok());
  EXPECT_EQ(taken, bytes);
  EXPECT_EQ(pieces, 3);
  taken.clear();
  ASSERT_TRUE(read_pieces(path, [&](std::string_view piece) -> Result<bool> {
                taken += piece;
                return false;
              }).ok());
  EXPECT_EQ(taken, bytes.substr(0, kReadPiece));
  const Status failed = read_pieces(path, [&](std::string_view) -> Result<bool> {
    return SysError{"SINK", "refused"};
  });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().file, "SINK");

  Result<std::string> head = read_head(path, 3);
  ASSERT_TRUE(head.ok());
  EXPECT_EQ(*head, "abc");
  Result<std::string> whole = read_head(path, bytes.size() + 10);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(*whole, bytes);
  Result<File> file = File::open_read(path);
  ASSERT_TRUE(file.ok());
  Result<std::string> tail = read_span(*file, bytes.size() - 2, 10);
  ASSERT_TRUE(tail.ok());
  EXPECT_EQ(*tail, bytes.substr(bytes.size() - 2));
  EXPECT_FALSE(read_head(dir.file("MISSING"), 3).ok());
}

TEST(File, UpdateWritesAtOffsetsOfAnExistingFileOnly) {
  TempDir dir;
  Result<std::optional<File>> missing = File::open_update_if_present(dir.file("A.DAT"));
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());
  EXPECT_FALSE(dir.exists("A.DAT"));
  dir.write("A.DAT", "");
  Result<std::optional<File>> opened = File::open_update_if_present(dir.file("A.DAT"));
  ASSERT_TRUE(opened.ok() && opened->has_value());
  File& file = **opened;
  ASSERT_TRUE(file.write_at(0, "hello world").ok());
  ASSERT_TRUE(file.write_at(6, "WORLD!").ok());
  EXPECT_EQ(file.size().value(), 12u);
  EXPECT_EQ(read_text(file, 6, 6), "WORLD!");
  ASSERT_TRUE(file.sync().ok());
  ASSERT_TRUE(file.close().ok());
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(dir.read("A.DAT"), "hello WORLD!");
}

TEST(File, ReadsStopShortAtTheEnd) {
  TempDir dir;
  dir.write("A.DAT", "abcdef");
  Result<File> file = File::open_read(dir.file("A.DAT"));
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(read_text(*file, 4, 10), "ef");
  EXPECT_EQ(read_text(*file, 6, 10), "");
  EXPECT_EQ(read_text(*file, 100, 10), "");
  EXPECT_FALSE(file->write_at(0, "x").ok()) << "a file opened for reading must not be written";
}

TEST(File, WritingBeyondTheEndFillsTheGapWithZeroBytes) {
  TempDir dir;
  dir.write("A.DAT", "ab");
  Result<std::optional<File>> file = File::open_update_if_present(dir.file("A.DAT"));
  ASSERT_TRUE(file.ok() && file->has_value());
  ASSERT_TRUE((*file)->write_at(5, "z").ok());
  ASSERT_TRUE((*file)->close().ok());
  EXPECT_EQ(dir.read("A.DAT"), std::string("ab\0\0\0z", 6));
}

// A directory at a system file's name is refused, as every other kind of entry
// that is not a regular file.
TEST(File, ADirectoryIsNotOpened) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("DIRECTORY"));
  const Result<File> read = File::open_read(dir.file("DIRECTORY"));
  const Result<std::optional<File>> update = File::open_update_if_present(dir.file("DIRECTORY"));
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().reason, "Not a regular file");
  ASSERT_FALSE(update.ok());
  EXPECT_EQ(update.error().reason, "Not a regular file");
}

// Two probes of one empty file may both try to remove it; the later must not fail.
TEST(File, RemovingAFileAlreadyGoneSucceedsOnlyWhenAsked) {
  TempDir dir;
  dir.write("EMPTY.DAT", "");
  ASSERT_TRUE(remove_file_if_present(dir.file("EMPTY.DAT")).ok());
  EXPECT_FALSE(dir.exists("EMPTY.DAT"));
  EXPECT_TRUE(remove_file_if_present(dir.file("EMPTY.DAT")).ok());
  EXPECT_FALSE(remove_file(dir.file("EMPTY.DAT")).ok());
}

TEST(File, MovedFileKeepsItsDescriptor) {
  TempDir dir;
  dir.write("A.DAT", "abc");
  Result<File> opened = File::open_read(dir.file("A.DAT"));
  ASSERT_TRUE(opened.ok());
  File moved = std::move(opened).value();
  File assigned;
  assigned = std::move(moved);
  EXPECT_FALSE(moved.is_open());  // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
  EXPECT_EQ(read_text(assigned, 0, 3), "abc");
  EXPECT_EQ(assigned.path(), dir.file("A.DAT"));
}

// Permission fallbacks, checked in a child process that cannot bypass permissions.
class FilePermissions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::optional<std::string> why = testing::forked_children_unavailable()) {
      GTEST_SKIP() << *why;
    }
  }
  int unprivileged(const std::function<int()>& body) {
    return testing::run_in_child([&] { return testing::drop_root_privileges() ? body() : 99; });
  }
  TempDir dir_;
};

TEST_F(FilePermissions, OpenPresentFallsBackToWriteOnly) {
  dir_.write("RO.CFG", "abc");
  dir_.set_mode("RO.CFG", perms::owner_read | perms::group_read | perms::others_read);
  dir_.write("WO.CFG", "abc");
  dir_.set_mode("WO.CFG", perms::owner_write | perms::group_write | perms::others_write);
  dir_.make_read_only();
  const int status = unprivileged([&] {
    Result<std::optional<File>> read_only = File::open_present(dir_.file("RO.CFG"));
    if (!read_only || !*read_only || (*read_only)->size().value() != 3 ||
        (*read_only)->write_at(0, "x").ok()) {
      return 1;
    }
    Result<std::optional<File>> write_only = File::open_present(dir_.file("WO.CFG"));
    if (!write_only || !*write_only || !(*write_only)->write_at(0, "X").ok()) {
      return 2;
    }
    return 0;
  });
  ASSERT_NE(status, 99) << "could not give up root's privileges";
  EXPECT_EQ(status, 0);
  // Its owner may not read it either, unless that is root.
  dir_.set_mode("WO.CFG", perms::owner_read);
  EXPECT_EQ(dir_.read("WO.CFG"), "Xbc");
}

// A file that is only looked at is never created, not even for a moment, in a
// directory where it could be.
TEST(File, OpenPresentCreatesNothing) {
  TempDir dir;
  Result<std::optional<File>> opened = File::open_present(dir.file("NEW.DAT"));
  ASSERT_TRUE(opened.ok()) << opened.error().reason;
  EXPECT_FALSE(opened->has_value());
  EXPECT_FALSE(dir.exists("NEW.DAT"));
}

}  // namespace
}  // namespace fm
