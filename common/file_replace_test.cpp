#include "file_replace.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "process_setup.h"
#include "temp_dir.h"

namespace fm {
namespace {

namespace fs = std::filesystem;
using fs::perms;
using testing::TempDir;

std::vector<std::string> names_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

perms mode_of(const std::string& path) {
  return fs::status(path).permissions();
}

ino_t inode_of(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST(FileReplacement, PutsANewFileInPlaceWithTheOldPermissionBits) {
  TempDir dir;
  dir.write("A.BBS", "old bytes, more of them than the new");
  const perms odd = perms::owner_read | perms::owner_write | perms::others_read;
  dir.set_mode("A.BBS", odd);
  const ino_t old_inode = inode_of(dir.file("A.BBS"));

  ASSERT_TRUE(replace_file(dir.file("A.BBS"), "new").ok());

  EXPECT_EQ(dir.read("A.BBS"), "new");
  EXPECT_EQ(mode_of(dir.file("A.BBS")), odd);
  EXPECT_NE(inode_of(dir.file("A.BBS")), old_inode) << "the old file must not be written over";
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"A.BBS"});

  // A new file gets the mode of any file created here.
  dir.write("OTHER", "");
  ASSERT_TRUE(replace_file(dir.file("NEW.BBS"), "made").ok());
  EXPECT_EQ(dir.read("NEW.BBS"), "made");
  EXPECT_EQ(mode_of(dir.file("NEW.BBS")), mode_of(dir.file("OTHER")));
}

TEST(FileReplacement, NothingChangesBeforeCommitAndAnAbandonedOneLeavesNothing) {
  TempDir dir;
  dir.write("A.BBS", "old");
  {
    Result<FileReplacement> replacement = FileReplacement::begin(dir.file("A.BBS"));
    ASSERT_TRUE(replacement.ok());
    ASSERT_TRUE(replacement->write_at(0, "new").ok());
    EXPECT_EQ(dir.read("A.BBS"), "old");
  }
  EXPECT_EQ(dir.read("A.BBS"), "old");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"A.BBS"});
}

// The sysop's link keeps pointing where it did; the file it leads to is replaced.
TEST(FileReplacement, SymbolicLinksAreFollowedAndKept) {
  struct Case {
    const char* link_text;  // relative to the link's directory unless absolute
    const char* target;     // where the bytes must end up, relative to the test directory
    bool target_exists;
  };
  TempDir dir;
  fs::create_directory(dir.file("bbs"));
  fs::create_directory(dir.file("shown"));
  const std::string absolute_target = dir.file("shown/ABS.BBS");
  const Case cases[] = {
      {"../shown/REL.BBS", "shown/REL.BBS", true},
      {absolute_target.c_str(), "shown/ABS.BBS", true},
      {"CHAIN.BBS", "shown/REL.BBS", true},  // a link to a link
      {"../shown/NOT-YET.BBS", "shown/NOT-YET.BBS", false},
  };
  dir.write("shown/REL.BBS", "old");
  dir.write("shown/ABS.BBS", "old");
  fs::create_symlink("../shown/REL.BBS", dir.file("bbs/CHAIN.BBS"));
  int number = 0;
  for (const Case& c : cases) {
    const std::string link = dir.file("bbs/LINK" + std::to_string(++number));
    fs::create_symlink(c.link_text, link);
    const std::string bytes = "new " + std::to_string(number);

    ASSERT_TRUE(replace_file(link, bytes).ok()) << c.link_text;

    EXPECT_TRUE(fs::is_symlink(link)) << c.link_text;
    EXPECT_EQ(fs::read_symlink(link).string(), c.link_text);
    EXPECT_EQ(dir.read(c.target), bytes) << c.link_text;
  }
  EXPECT_EQ(fs::read_symlink(dir.file("bbs/CHAIN.BBS")).string(), "../shown/REL.BBS");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"bbs", "shown"}));
}

// What a replacement that fails reports, from a child process, where privileges,
// limits and an alarm against a hang touch nothing of the test's own.
std::string failure_in_child(const std::function<Status()>& attempt, bool unprivileged,
                             std::optional<rlim_t> file_size_limit) {
  int ends[2];
  if (::pipe(ends) != 0) {
    return "no pipe";
  }
  const int status = testing::run_in_child([&] {
    ::close(ends[0]);
    ::alarm(10);
    std::string report = "could not give up root's privileges";
    const rlimit limit{file_size_limit.value_or(RLIM_INFINITY),
                       file_size_limit.value_or(RLIM_INFINITY)};
    if (prepare_process().ok() && ::setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
        (!unprivileged || testing::drop_root_privileges())) {
      const Status done = attempt();
      report = done.ok() ? "replaced" : done.error().file + ": " + done.error().reason;
    }
    const bool sent =
        ::write(ends[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    return sent ? 0 : 1;
  });
  ::close(ends[1]);
  std::string report;
  char buffer[512];
  ssize_t count = 0;
  while ((count = ::read(ends[0], buffer, sizeof buffer)) > 0) {
    report.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(ends[0]);
  return status == 0 ? report : "child ended abnormally: " + report;
}

TEST(FileReplacement, AFailureLeavesTheOldFileAndNoTemporaryFile) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> set_up;  // leaves what stands at "A.BBS"
    const char* path;                            // relative to the test directory
    std::string reason;
    bool unprivileged = false;
    std::optional<rlim_t> file_size_limit;
  };
  const std::string big(5000, 'n');
  const Case cases[] = {
      {"ReadOnlyFile",
       [](const TempDir& dir) {
         dir.write("A.BBS", "old");
         dir.set_mode("A.BBS", perms::owner_read | perms::group_read | perms::others_read);
         dir.set_mode(".", perms::all);  // only the file's own bits may refuse
       },
       "A.BBS", std::strerror(EACCES), true, std::nullopt},
      {"FileSizeLimit", [](const TempDir& dir) { dir.write("A.BBS", "old"); }, "A.BBS",
       std::strerror(EFBIG), false, 1000},
      {"MissingDirectory", [](const TempDir&) {}, "gone/A.BBS", std::strerror(ENOENT), false,
       std::nullopt},
      {"Directory", [](const TempDir& dir) { fs::create_directory(dir.file("A.BBS")); }, "A.BBS",
       "Not a regular file", false, std::nullopt},
      {"Fifo", [](const TempDir& dir) { ASSERT_EQ(::mkfifo(dir.file("A.BBS").c_str(), 0666), 0); },
       "A.BBS", "Not a regular file", false, std::nullopt},
      {"LinkToADevice",
       [](const TempDir& dir) { fs::create_symlink("/dev/null", dir.file("A.BBS")); }, "A.BBS",
       "Not a regular file", false, std::nullopt},
  };
  for (const Case& c : cases) {
    TempDir dir;
    c.set_up(dir);
    const std::string path = dir.file(c.path);
    const std::vector<std::string> names_before = names_in(dir);
    const fs::file_status status_before = fs::symlink_status(dir.file("A.BBS"));

    const std::string report = failure_in_child([&] { return replace_file(path, big); },
                                                c.unprivileged, c.file_size_limit);

    EXPECT_EQ(report, path + ": " + c.reason) << c.name;
    EXPECT_EQ(names_in(dir), names_before) << c.name;
    EXPECT_EQ(fs::symlink_status(dir.file("A.BBS")).type(), status_before.type()) << c.name;
    if (fs::is_regular_file(status_before)) {
      EXPECT_EQ(dir.read("A.BBS"), "old") << c.name;
    }
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace fm
