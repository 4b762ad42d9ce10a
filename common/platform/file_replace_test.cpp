#include "platform/file_replace.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/process_setup.h"
#include "program_run.h"
#include "special_files.h"
#include "system_reasons.h"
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
  if (const std::optional<std::string> why = testing::permission_bits_unavailable()) {
    GTEST_SKIP() << *why;
  }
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

// A writer whose lock was lost (its lock file deleted under it) replaces only the
// file it loaded, and creates one only where none is: whatever another writer
// put at the name meanwhile stays, and no temporary file is left.
struct MeanwhileCase {
  const char* name;
  // What another writer does meanwhile; false where the system lets nobody do it.
  std::function<bool(const TempDir&)> meanwhile;
  const char* bytes_after;
  bool loaded_present;
  bool replaced;
};

TEST(FileReplacement, CommitOverReplacesOnlyTheFileLoaded) {
  const MeanwhileCase cases[] = {
      {"Unchanged", [](const TempDir&) { return true; }, "new", true, true},
      {"StillMissing", [](const TempDir&) { return true; }, "new", false, true},
      {"CreatedMeanwhile",
       [](const TempDir& dir) {
         dir.write("A.DAT", "other's");
         return true;
       },
       "other's", false, false},
      // Windows moves nothing over a file that is open, as the loaded one is.
      {"ReplacedMeanwhile",
       [](const TempDir& dir) {
         dir.write("A.DAT.other", "other's");
         std::error_code refused;
         fs::rename(dir.file("A.DAT.other"), dir.file("A.DAT"), refused);
         if (refused) {
           fs::remove(dir.file("A.DAT.other"));
         }
         return !refused;
       },
       "other's", true, false},
  };
  for (const MeanwhileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.loaded_present) {
      dir.write("A.DAT", "old");
    }
    Result<std::optional<File>> loaded = File::open_update_if_present(dir.file("A.DAT"));
    ASSERT_TRUE(loaded.ok());
    {
      Result<FileReplacement> replacement = FileReplacement::begin(dir.file("A.DAT"));
      ASSERT_TRUE(replacement.ok());
      ASSERT_TRUE(replacement->write_at(0, "new").ok());
      if (!c.meanwhile(dir)) {
        continue;
      }

      Result<bool> committed = replacement->commit_over(*loaded, LockWait{});
      ASSERT_TRUE(committed.ok()) << committed.error().reason;
      EXPECT_EQ(*committed, c.replaced);
    }  // one not made is given up
    EXPECT_EQ(dir.read("A.DAT"), c.bytes_after);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"A.DAT"});
  }
}

// The sysop's link keeps pointing where it did; the file it leads to is replaced.
TEST(FileReplacement, SymbolicLinksAreFollowedAndKept) {
  if (const std::optional<std::string> why = testing::symbolic_links_unavailable()) {
    GTEST_SKIP() << *why;
  }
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

std::string report_of(const Status& done) {
  return done.ok() ? "replaced" : done.error().file + ": " + done.error().reason;
}

// What a replacement that fails reports, from a child process, where privileges,
// limits and an alarm against a hang touch nothing of the test's own.
std::string failure_in_child(const std::function<Status()>& attempt, bool unprivileged,
                             std::optional<std::uint64_t> file_size_limit) {
  return testing::text_from_child(
      [&] {
        if (!prepare_process().ok() || (unprivileged && !testing::drop_root_privileges())) {
          return std::string("could not give up root's privileges");
        }
        return report_of(attempt());
      },
      file_size_limit);
}

struct FailureCase {
  const char* name;
  std::function<void(const TempDir&)> set_up;  // leaves what stands at "A.BBS"
  const char* path;                            // relative to the test directory
  std::string reason;
  bool unprivileged = false;
  std::optional<std::uint64_t> file_size_limit;
};

// Each case's replacement fails as the report says and leaves what stood there.
void expect_failures(const std::vector<FailureCase>& cases,
                     const std::function<std::string(const FailureCase&, const std::string& path,
                                                     const std::string& bytes)>& replace) {
  const std::string big(5000, 'n');
  for (const FailureCase& c : cases) {
    TempDir dir;
    c.set_up(dir);
    const std::string path = dir.file(c.path);
    const std::vector<std::string> names_before = names_in(dir);
    const fs::file_status status_before = fs::symlink_status(dir.file("A.BBS"));

    const std::string report = replace(c, path, big);

    EXPECT_EQ(report, path + ": " + c.reason) << c.name;
    EXPECT_EQ(names_in(dir), names_before) << c.name;
    EXPECT_EQ(fs::symlink_status(dir.file("A.BBS")).type(), status_before.type()) << c.name;
    if (fs::is_regular_file(status_before)) {
      EXPECT_EQ(dir.read("A.BBS"), "old") << c.name;
    }
  }
}

#ifndef _WIN32
// A rename that the file system refuses for a moment (here the directory's write
// permission, taken away while the new file waits and given back 100 ms later) is
// tried again, and the new file is put in place.
TEST(FileReplacement, ARenameRefusedForAMomentIsTriedAgain) {
  if (const std::optional<std::string> why = testing::permission_bits_unavailable()) {
    GTEST_SKIP() << *why;
  }
  TempDir dir;
  dir.set_mode(".", perms::all);
  const int status = testing::run_in_child([&] {
    if (!testing::drop_root_privileges()) {
      return 2;
    }
    const std::string own = dir.file("own");
    if (::mkdir(own.c_str(), 0755) != 0) {
      return 3;
    }
    std::ofstream(own + "/file", std::ios::binary) << "old";
    Result<FileReplacement> replacement = FileReplacement::begin(own + "/file");
    if (!replacement || !replacement->write_at(0, "new") || !replacement->flush() ||
        ::chmod(own.c_str(), 0555) != 0) {
      return 4;
    }
    std::thread give_back([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::chmod(own.c_str(), 0755);
    });
    const Status committed = replacement->commit();
    give_back.join();
    std::ifstream in(own + "/file", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return committed.ok() && bytes == "new" ? 0 : 5;
  });
  EXPECT_EQ(status, 0);
}
#endif

TEST(FileReplacement, AFailureLeavesTheOldFileAndNoTemporaryFile) {
  expect_failures(
      {
          {"MissingDirectory", [](const TempDir&) {}, "gone/A.BBS",
           testing::missing_directory_reason(), false, std::nullopt},
          {"Directory", [](const TempDir& dir) { fs::create_directory(dir.file("A.BBS")); },
           "A.BBS", "Not a regular file", false, std::nullopt},
      },
      [](const FailureCase&, const std::string& path, const std::string& bytes) {
        return report_of(replace_file(path, bytes));
      });
}

// Permission bits, a file-size limit and files that are not regular ones, each
// met in a child process of its own.
TEST(FileReplacement, AFailureOfPermissionsLimitsOrSpecialFilesLeavesTheOldFile) {
  std::string unavailable;
  for (const auto& why :
       {testing::permission_bits_unavailable(), testing::file_size_limits_unavailable(),
        testing::special_files_unavailable()}) {
    if (why) {
      unavailable += (unavailable.empty() ? "" : "; ") + *why;
    }
  }
  if (!unavailable.empty()) {
    GTEST_SKIP() << unavailable;
  }
  expect_failures(
      {
          {"ReadOnlyFile",
           [](const TempDir& dir) {
             dir.write("A.BBS", "old");
             dir.set_mode("A.BBS", perms::owner_read | perms::group_read | perms::others_read);
             dir.set_mode(".", perms::all);  // only the file's own bits may refuse
           },
           "A.BBS", std::strerror(EACCES), true, std::nullopt},
          {"FileSizeLimit", [](const TempDir& dir) { dir.write("A.BBS", "old"); }, "A.BBS",
           std::strerror(EFBIG), false, 1000},
          {"Fifo", [](const TempDir& dir) { ASSERT_TRUE(testing::make_fifo(dir.file("A.BBS"))); },
           "A.BBS", "Not a regular file", false, std::nullopt},
          {"LinkToADevice",
           [](const TempDir& dir) { fs::create_symlink("/dev/null", dir.file("A.BBS")); }, "A.BBS",
           "Not a regular file", false, std::nullopt},
      },
      [](const FailureCase& c, const std::string& path, const std::string& bytes) {
        return failure_in_child([&] { return replace_file(path, bytes); }, c.unprivileged,
                                c.file_size_limit);
      });
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace fm
