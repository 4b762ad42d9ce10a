#include "run_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "child_process.h"
#include "special_files.h"
#include "temp_dir.h"

namespace fm {
namespace {

using testing::TempDir;

TEST(CommandTail, JoinsArgumentsTrimsLeftAndUpperCases) {
  struct Case {
    std::vector<const char*> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{"5"}, "5"},
      {{"  12", "x"}, "12 X"},
      {{"", "a"}, "A"},
      {{"3 "}, "3 "},  // trailing blanks stay
      {{"abc", "Zz\xe9"}, "ABC ZZ\xe9"},
      {{"\t7"}, "\t7"},  // only blanks are removed
  };
  for (const Case& c : cases) {
    // Stands for the program's name, which command_tail skips; without it the first argument of
    // each case would be lost.
    std::vector<const char*> argv{"FASTMOVE"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(command_tail(static_cast<int>(argv.size()), argv.data()), c.expected);
  }
}

TEST(NodeNumber, IsTheLastThreeCharactersOfThePaddedText) {
  const std::pair<std::string, std::string> cases[] = {
      {"7", "007"}, {"12", "012"}, {"123", "123"}, {"1234", "234"}, {"12 X", "2 X"}, {"A", "00A"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(node_number(text), expected) << text;
  }
  EXPECT_EQ(node_number(""), std::nullopt);
}

// The names a recorder can be run on: WCNODEID may be any text, but one with a
// path separator names no log.
TEST(ActivityLogNode, TakesThreeCharactersAfterTheDotInAnyCaseButNoSeparator) {
  // A round trip: the name built for "003" must be read back as the same node, so both functions
  // have to agree on prefix and length.
  EXPECT_EQ(activity_log_node(activity_log_name("003")), "003");
  EXPECT_EQ(activity_log_node("ACTIVITY.012"), "012");
  EXPECT_EQ(activity_log_node("activity.abc"), "abc");
  EXPECT_EQ(activity_log_node("Activity. 7 "), " 7 ");
  // Two and four characters after the dot are both refused; nothing is padded or cut here as
  // node_number would.
  EXPECT_EQ(activity_log_node("Activity.03"), std::nullopt);
  EXPECT_EQ(activity_log_node("Activity.0003"), std::nullopt);
  EXPECT_EQ(activity_log_node("Actividy.003"), std::nullopt);
  EXPECT_EQ(activity_log_node("Activity.0/3"), std::nullopt);
}

TEST(RecorderContext, ANumberInTheTailSelectsWholeLogMode) {
  struct Case {
    std::string tail;
    std::string wcnodeid;
    std::optional<std::string> node;
    RecorderMode mode;
  };
  const Case cases[] = {
      {"", "3", "003", RecorderMode::kAfterCall},
      {"5", "", "005", RecorderMode::kWholeLog},
      {"7", "3", "007", RecorderMode::kWholeLog},
      {"12 X", "", "2 X", RecorderMode::kWholeLog},
      {"5 ", "", "05 ", RecorderMode::kWholeLog},
      {"0", "3", "003", RecorderMode::kAfterCall},
      {"ABC", "3", "003", RecorderMode::kAfterCall},
      {"-4", "12", "012", RecorderMode::kAfterCall},
      {"", "1234", "234", RecorderMode::kAfterCall},
      {"0", "", std::nullopt, RecorderMode::kAfterCall},
      {"ABC", "", std::nullopt, RecorderMode::kAfterCall},
      {"", "", std::nullopt, RecorderMode::kAfterCall},
  };
  for (const Case& c : cases) {
    std::optional<RunContext> context = resolve_recorder_context(c.tail, c.wcnodeid, "C:\\BBS\\");
    ASSERT_EQ(context.has_value(), c.node.has_value()) << "tail '" << c.tail << "'";
    if (context) {
      EXPECT_EQ(context->node, *c.node) << "tail '" << c.tail << "'";
      EXPECT_EQ(context->mode, c.mode) << "tail '" << c.tail << "'";
      EXPECT_EQ(context->home, "C:\\BBS\\");
    }
  }
}

TEST(BulletinContext, TakesTheNodeFromTheEnvironmentAlone) {
  std::optional<RunContext> context = resolve_bulletin_context("3", "");
  ASSERT_TRUE(context.has_value());
  EXPECT_EQ(context->node, "003");
  EXPECT_EQ(context->home, "");
  // A home directory does not help: without a node text there is no context.
  EXPECT_EQ(resolve_bulletin_context("", "/bbs/"), std::nullopt);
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
    Result<bool> found = probe(dir.file("FASTMOVE.CFG"));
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
  Result<bool> found = probe(path);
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
    const Result<bool> found = probe(path);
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
    Result<bool> missing = probe(dir.file("Activity.003"));
    Result<bool> empty = probe(dir.file("FASTMOVE.DAT"));
    Result<bool> unreadable = probe(dir.file("FASTMOVE.CFG"));
    Result<bool> read_only = probe(dir.file("Activity.001"));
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
