#include "platform/path_trust.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace fm {
namespace {

using testing::TempDir;

// Where a path leads is where its links and ".." lead on the disk, not where its
// text points: "link/.." is the directory above the link's target.
TEST(ResolvedLocation, FollowsEveryLinkAndTakesDotDotWhereTheyLead) {
  TempDir dir;
  TempDir other;
  const std::string base = std::filesystem::canonical(dir.path()).string();
  const std::string elsewhere = std::filesystem::canonical(other.path()).string();
  std::filesystem::create_directories(dir.path() / "a" / "b");
  std::filesystem::create_directory_symlink(other.path(), dir.path() / "out");
  std::filesystem::create_directory_symlink("a/b", dir.path() / "deep");
  std::filesystem::create_symlink("../deep/../missing", dir.path() / "a" / "chain");
  std::filesystem::create_symlink("loop", dir.path() / "loop");

  struct Case {
    std::string path;
    std::string location;
  };
  const Case cases[] = {
      {base + "/a/./b//file", base + "/a/b/file"},
      {base + "/out/file", elsewhere + "/file"},
      {base + "/out/../x", std::filesystem::path(elsewhere).parent_path().string() + "/x"},
      {base + "/deep/../c", base + "/a/c"},
      {base + "/a/chain", base + "/a/missing"},
      {base + "/a/missing/../../x", base + "/a/missing/../../x"},
      {base + "/../../../..", "/"},
      {base + "/deep/", base + "/a/b"},
  };
  for (const Case& c : cases) {
    Result<std::string> location = resolved_location(c.path);
    ASSERT_TRUE(location.ok()) << c.path;
    EXPECT_EQ(*location, c.location) << c.path;
  }
  Result<std::string> loop = resolved_location(base + "/loop/x");
  ASSERT_FALSE(loop.ok());
  EXPECT_EQ(loop.error().file, base + "/loop/x");
}

TEST(ResolvedLocation, ARelativePathStartsAtTheCurrentDirectory) {
  const std::string current = std::filesystem::current_path().string();
  Result<std::string> location = resolved_location("no-such-dir/../file");
  ASSERT_TRUE(location.ok());
  EXPECT_EQ(*location, current + "/no-such-dir/../file");
  Result<std::string> up = resolved_location("../file");
  ASSERT_TRUE(up.ok());
  EXPECT_EQ(*up, std::filesystem::path(current).parent_path().string() + "/file");
}

TEST(LiesInside, OnlyBelowTheDirectoryItself) {
  struct Case {
    const char* location;
    const char* directory;
    bool inside;
  };
  const Case cases[] = {
      {"/srv/bbs/web/top.html", "/srv/bbs", true},
      {"/srv/bbs/top.bbs", "/srv/bbs/", true},
      {"/srv/bbs", "/srv/bbs", false},
      {"/srv/bbsweb/top.html", "/srv/bbs", false},
      {"/srv/top.bbs", "/srv/bbs", false},
      {"/etc/passwd", "/", true},
      {"/srv/bbs/missing/../../etc/passwd", "/srv/bbs", false},
      {"/srv/bbs/missing/..", "/srv/bbs", false},
      {"/srv/bbs/..x/top.bbs", "/srv/bbs", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lies_inside(c.location, c.directory), c.inside) << c.location << " " << c.directory;
  }
}

}  // namespace
}  // namespace fm
