#include "file_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace fm {
namespace {

using testing::TempDir;

// One directory and one lookup in it; resolved is given without the directory, which the test puts
// in front.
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
  // In the row "letters only fold" the names differ in "_" against ".", which folding leaves
  // different, so nothing matches and the wanted name comes back. The last row has two matches and
  // no exact name, which is the one combination here that fails.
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
    // A new directory for each layout keeps the files of an earlier row from matching in a later
    // one.
    TempDir dir;
    for (const char* name : layout.on_disk) {
      dir.write(name, "x");
    }
    Result<std::string> resolved = resolve_file_name(dir.home(), layout.wanted);
    if (layout.resolved == nullptr) {
      ASSERT_FALSE(resolved) << layout.what;
      EXPECT_EQ(resolved.error().file, dir.home()) << layout.what;
      // Capitals sort before small letters in ASCII, so the upper-case entry is named first.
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
  // The exact name is not found and the directory cannot be read, yet the result is a success: the
  // failure is left to whoever opens the name.
  EXPECT_EQ(resolve_file_name(missing, "FASTMOVE.CFG").value(), missing + "FASTMOVE.CFG");
}

}  // namespace
}  // namespace fm
