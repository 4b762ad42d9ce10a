#include "bbs/file_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "special_files.h"
#include "temp_dir.h"

namespace fm {
namespace {

using testing::TempDir;

struct Layout {
  const char* what;
  std::vector<const char*> on_disk;
  const char* wanted;
  const char* resolved;  // nullptr: the ambiguity failure
};

TEST(FileName, ExactNameFirstThenTheOneEntryOfAnotherCase) {
  if (TempDir().ignores_case()) {
    GTEST_SKIP() << "the file system ignores case: a name in any case is the exact one";
  }
  const Layout layouts[] = {
      {"exact only", {"Activity.001"}, "Activity.001", "Activity.001"},
      {"upper case on disk", {"ACTIVITY.001"}, "Activity.001", "ACTIVITY.001"},
      {"lower case on disk", {"fastmove.cfg"}, "FASTMOVE.CFG", "fastmove.cfg"},
      {"exact beside another case",
       {"ACTIVITY.001", "Activity.001"},
       "Activity.001",
       "Activity.001"},
      {"missing gets the exact name", {"ACTIVITY.002"}, "Activity.001", "Activity.001"},
      {"letters only fold", {"FASTMOVE_DAT"}, "FASTMOVE.DAT", "FASTMOVE.DAT"},
      {"two other cases", {"ACTIVITY.003", "activity.003"}, "Activity.003", nullptr},
  };
  for (const Layout& layout : layouts) {
    TempDir dir;
    for (const char* name : layout.on_disk) {
      dir.write(name, "x");
    }
    Result<std::string> resolved = resolve_file_name(dir.home(), layout.wanted);
    if (layout.resolved == nullptr) {
      ASSERT_FALSE(resolved) << layout.what;
      EXPECT_EQ(resolved.error().file, dir.home()) << layout.what;
      EXPECT_EQ(resolved.error().reason, "ACTIVITY.003 and activity.003 both match Activity.003");
    } else {
      ASSERT_TRUE(resolved) << layout.what;
      EXPECT_EQ(*resolved, dir.home() + layout.resolved) << layout.what;
    }
  }
}

TEST(FileName, APathIsResolvedInItsLastComponentOnly) {
  if (TempDir().ignores_case()) {
    GTEST_SKIP() << "the file system ignores case: a name in any case is the exact one";
  }
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "display");
  dir.write("display/TOPDL.BBS", "x");
  EXPECT_EQ(resolve_path(dir.file("display/topdl.bbs")).value(), dir.file("display/TOPDL.BBS"));
  // The directory part is taken as written: "DISPLAY" names another directory.
  EXPECT_EQ(resolve_path(dir.file("DISPLAY/topdl.bbs")).value(), dir.file("DISPLAY/topdl.bbs"));
}

TEST(FileName, AMissingOrUnreadableDirectoryLeavesTheExactName) {
  TempDir dir;
  const std::string missing = dir.home() + "no-such-dir/";
  EXPECT_EQ(resolve_file_name(missing, "FASTMOVE.CFG").value(), missing + "FASTMOVE.CFG");
}

TEST(Probe, TellsWhetherAFileHasContentAndRemovesEmptyOnes) {
  struct Case {
    std::optional<std::string> contents;
    bool present;
  };
  const Case cases[] = {
      {std::nullopt, false},
      {"", false},
      {"x", true},
      {std::string(1, '\0'), true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.contents) {
      dir.write("FASTMOVE.CFG", *c.contents);
    }
    Result<bool> found = probe_deleting_empty(dir.file("FASTMOVE.CFG"));
    ASSERT_TRUE(found.ok()) << found.error().reason;
    EXPECT_EQ(found.value(), c.present);
    EXPECT_EQ(dir.exists("FASTMOVE.CFG"), c.present) << "no empty file may be left behind";
    if (c.present) {
      EXPECT_EQ(dir.read("FASTMOVE.CFG"), *c.contents);
    }
  }
}

TEST(Probe, AMissingHomeDirectoryIsAPlatformFailure) {
  TempDir dir;
  const std::string path = dir.home() + "missing/FASTMOVE.CFG";
  Result<bool> found = probe_deleting_empty(path);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().file, path);
}

struct ProbeKind {
  const char* name;
  std::function<void(const std::string& path)> make;
  std::optional<bool> found;  // none: the failure "Not a regular file"
  bool kept;
};

// Probes what each kind of entry stands at its own name in the directory; the
// directory's regular file TEXT must be left as it was.
void expect_probes(const TempDir& dir, const std::vector<ProbeKind>& kinds) {
  for (const ProbeKind& c : kinds) {
    const std::string path = dir.file(c.name);
    c.make(path);
    const Result<bool> found = probe_deleting_empty(path);
    if (c.found) {
      ASSERT_TRUE(found.ok()) << c.name << ": " << found.error().reason;
      EXPECT_EQ(found.value(), *c.found) << c.name;
    } else {
      ASSERT_FALSE(found.ok()) << c.name;
      EXPECT_EQ(found.error().file, path);
      EXPECT_EQ(found.error().reason, "Not a regular file");
    }
    EXPECT_EQ(std::filesystem::symlink_status(path).type() != std::filesystem::file_type::not_found,
              c.kept)
        << c.name;
  }
  EXPECT_EQ(dir.read("TEXT"), "x");
}

// Only an empty regular file is missing and deleted. A FIFO, a device or a
// directory reads as empty too, and deleting it would destroy the sysop's setup.
TEST(Probe, OnlyAnEmptyRegularFileCountsAsMissing) {
  TempDir dir;
  dir.write("TEXT", "x");
  expect_probes(
      dir,
      {
          {"Directory", [](const std::string& path) { std::filesystem::create_directory(path); },
           std::nullopt, true},
          {"EmptyFile", [](const std::string& path) { std::ofstream{path}; }, false, false},
      });
}

TEST(Probe, SpecialFilesAndLinksAreNeverDeleted) {
  for (const auto& unavailable :
       {testing::special_files_unavailable(), testing::symbolic_links_unavailable()}) {
    if (unavailable) {
      GTEST_SKIP() << *unavailable;
    }
  }
  TempDir dir;
  dir.write("TEXT", "x");
  const std::string text = dir.file("TEXT");
  expect_probes(
      dir,
      {
          {"Fifo", [](const std::string& path) { ASSERT_TRUE(testing::make_fifo(path)); },
           std::nullopt, true},
          {"LinkToADevice",
           [](const std::string& path) { std::filesystem::create_symlink("/dev/urandom", path); },
           std::nullopt, true},
          {"Socket", [](const std::string& path) { ASSERT_TRUE(testing::make_socket(path)); },
           std::nullopt, true},
          {"LinkToAFile",
           [&](const std::string& path) { std::filesystem::create_symlink(text, path); }, true,
           true},
      });
}

// A home directory the programs may read but not write, as a sysop may set it up.
TEST(Probe, WorksInAReadOnlyHomeDirectory) {
  if (const std::optional<std::string> why = testing::permission_bits_unavailable()) {
    GTEST_SKIP() << *why;
  }
  TempDir dir;
  dir.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  dir.set_mode("FASTMOVE.CFG", std::filesystem::perms::none);
  dir.write("FASTMOVE.DAT", "");
  dir.write("Activity.001", "x");  // readable by everyone, writable by its owner only
  dir.make_read_only();
  const int status = testing::run_in_child([&] {
    if (!testing::drop_root_privileges()) {
      return 99;
    }
    Result<bool> missing = probe_deleting_empty(dir.file("Activity.003"));
    Result<bool> empty = probe_deleting_empty(dir.file("FASTMOVE.DAT"));
    Result<bool> unreadable = probe_deleting_empty(dir.file("FASTMOVE.CFG"));
    Result<bool> read_only = probe_deleting_empty(dir.file("Activity.001"));
    if (!missing.ok() || missing.value()) {
      return 1;
    }
    if (!read_only.ok() || !read_only.value()) {
      return 4;
    }
    if (empty.ok()) {
      return 2;  // an empty file that cannot be deleted must be reported
    }
    return unreadable.ok() ? 3 : 0;
  });
  ASSERT_NE(status, 99) << "could not give up root's privileges";
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(dir.exists("Activity.003"));
}

}  // namespace
}  // namespace fm
