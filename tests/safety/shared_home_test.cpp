// A home directory shared by several local users: each node its own user in one
// group, and the sysop running the programs as root by hand. Another user of the
// home must not be able to make a run damage files, stop every node or lock the
// nodes out. The users here are numbers only: root gives the programs any user
// and group it likes, and no account needs to exist for them.

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "bbs_files.h"
#include "built_programs.h"
#include "temp_dir.h"

namespace fm::testing {
namespace {

using std::filesystem::perms;

constexpr gid_t kBbsGroup = 40100;

// A node user of the home: its own user and group, and the home's group beside.
struct User {
  uid_t uid;
  gid_t gid;
};
constexpr User kNodeUserA{40001, 40001};
constexpr User kNodeUserB{40002, 40002};
constexpr uid_t kStranger = 40009;

// The launch run as the user, in the home's group, with the umask given.
ProgramLaunch as_user(ProgramLaunch launch, User user, mode_t mask = 022) {
  launch.as_ordinary_user = true;
  launch.child_setup = [user, mask] {
    const gid_t groups[] = {kBbsGroup};
    ::umask(mask);
    return ::setgroups(1, groups) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0;
  };
  return launch;
}

// The launch run as root, as a sysop runs it by hand, with the umask given.
ProgramLaunch as_root(ProgramLaunch launch, mode_t mask = 022) {
  launch.child_setup = [mask] {
    ::umask(mask);
    return true;
  };
  return launch;
}

std::string one_call(int node, int rate) {
  CallSpec call;
  call.caller = "NODE" + std::to_string(node) + " CALLER";
  call.node = node;
  call.downloads = {{"P" + std::to_string(node), std::to_string(rate)}};
  return call_block(call);
}

void add_call(const TempDir& home, int node, int rate) {
  std::ofstream log(home.file("Activity.00" + std::to_string(node)),
                    std::ios::binary | std::ios::app);
  log << one_call(node, rate);
}

struct stat status_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// The home as the group shares it: owner, the group, and its mode.
void share(const TempDir& home, uid_t owner, mode_t mode) {
  ASSERT_EQ(::chown(home.path().c_str(), owner, kBbsGroup), 0);
  ASSERT_EQ(::chmod(home.path().c_str(), mode), 0);
}

void link_as(const std::string& target, const std::string& link, uid_t owner) {
  std::filesystem::create_symlink(target, link);
  ASSERT_EQ(::lchown(link.c_str(), owner, kBbsGroup), 0);
}

class SharedHome : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "needs root, to run the programs as several users";
    }
    home_.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  }

  TempDir home_;
  TempDir elsewhere_;  // root's own files, outside the home
};

// A group member's link at a system file's name, into a file of root's, or to a
// name whose creation would block every login: a root run follows neither, fails
// with one line naming the file, and leaves the file byte for byte (or absent).
struct ForeignLink {
  const char* name;
  const char* link;     // in the home
  bool target_exists;   // a root-owned file, else a dangling link
  bool bulletin_maker;  // TopBoard, the link at the display file in a sticky directory
  friend void PrintTo(const ForeignLink& c, std::ostream* out) { *out << c.name; }
};

const ForeignLink kForeignLinks[] = {
    {"LeaderboardIntoRootsFile", "FASTMOVE.DAT", true, false},
    {"DisplayFileIntoRootsFile", "FASTMOVE.BBS", true, true},
    {"DanglingActivityLog", "Activity.001", false, false},
    {"DanglingLockFile", "FASTMOVE.LCK", false, false},
};

class ForeignLinkInHome : public SharedHome, public ::testing::WithParamInterface<ForeignLink> {};

TEST_P(ForeignLinkInHome, IsNotFollowedByARootRun) {
  const ForeignLink& c = GetParam();
  share(home_, 0, 02775);
  home_.write("FASTMOVE.DAT", filled_leaderboard());
  add_call(home_, 1, 1500);
  TempDir display;
  ASSERT_EQ(::chmod(display.path().c_str(), 01777), 0);
  const std::string root_file = elsewhere_.file("rc.sh");
  const std::string root_bytes = "#!/bin/sh\nexec /usr/sbin/daemon\n";
  if (c.target_exists) {
    elsewhere_.write("rc.sh", root_bytes);
  }
  const bool in_display = std::string(c.link) == "FASTMOVE.BBS";
  const std::string link = in_display ? display.file(c.link) : home_.file(c.link);
  std::filesystem::remove(link);
  link_as(root_file, link, kStranger);

  const ProgramOutcome outcome =
      run_program(as_root(c.bulletin_maker ? bulletin_launch(home_.home(), display.home())
                                           : recorder_launch(home_.home(), 1)));

  EXPECT_EQ(outcome.exit_status, 1) << outcome.out;
  const std::string program = c.bulletin_maker ? "TopBoard: " : "FASTMOVE: ";
  const std::string named = in_display ? std::string(c.link) : link;
  EXPECT_EQ(outcome.err, program + named + ": Symbolic link owned by another user\n");
  if (c.target_exists) {
    std::ifstream file(root_file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), root_bytes);
  } else {
    EXPECT_FALSE(std::filesystem::exists(root_file)) << "the link's target was created";
  }
  EXPECT_EQ(std::filesystem::read_symlink(link), root_file);
}

INSTANTIATE_TEST_SUITE_P(Links, ForeignLinkInHome, ::testing::ValuesIn(kForeignLinks),
                         [](const auto& info) { return std::string(info.param.name); });

// Links that may be followed: root's own, and the home owner's. A dangling one at
// a file that is only read finds the file missing and creates nothing.
TEST_F(SharedHome, LinksOfRootAndOfTheHomesOwnerAreFollowed) {
  share(home_, kNodeUserA.uid, 02775);
  add_call(home_, 1, 1500);
  elsewhere_.write("board.dat", filled_leaderboard());
  link_as(elsewhere_.file("board.dat"), home_.file("FASTMOVE.DAT"), kNodeUserA.uid);
  link_as(elsewhere_.file("nologin"), home_.file("Activity.002"), 0);

  const ProgramOutcome merged = run_program(as_root(recorder_launch(home_.home(), 1)));
  ASSERT_EQ(merged.exit_status, 0) << merged.err;
  EXPECT_NE(elsewhere_.read("board.dat"), filled_leaderboard()) << "the link was not followed";
  EXPECT_TRUE(std::filesystem::is_symlink(home_.file("FASTMOVE.DAT")));

  const ProgramOutcome missing = run_program(as_root(recorder_launch(home_.home(), 2)));
  EXPECT_EQ(missing.exit_status, 0) << missing.err;
  EXPECT_NE(missing.out.find("*** Activity Log NOT found for Node 002! ***"), std::string::npos)
      << missing.out;
  EXPECT_FALSE(elsewhere_.exists("nologin")) << "a file that is only read was created";
}

// A group member's link in place of a directory on the way: the display file's
// directory (renamed and replaced, as a member of the group of a group-writable
// web/ may), or the home itself seen through a world-writable directory. A root
// run follows it no more than a link at the file's own name, and leaves root's
// files byte for byte.
struct LinkedDirectory {
  const char* name;
  bool bulletin_maker;
};

const LinkedDirectory kLinkedDirectories[] = {
    {"DisplayFilesDirectory", true},
    {"HomeDirectory", false},
};

class LinkedDirectoryOnTheWay : public SharedHome,
                                public ::testing::WithParamInterface<LinkedDirectory> {};

TEST_P(LinkedDirectoryOnTheWay, IsNotFollowedByARootRun) {
  const LinkedDirectory& c = GetParam();
  share(home_, 0, 02775);
  home_.write("FASTMOVE.CFG", "OUTPUT=web/FASTMOVE.BBS\r\nHTMLFILE=web/top.html\r\n");
  home_.write("FASTMOVE.DAT", filled_leaderboard());
  add_call(home_, 1, 1500);
  const std::string root_bytes = "root's own\n";
  elsewhere_.write("FASTMOVE.BBS", root_bytes);
  elsewhere_.write("FASTMOVE.DAT", filled_leaderboard());
  elsewhere_.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  add_call(elsewhere_, 1, 1500);
  TempDir shared;
  ASSERT_EQ(::chmod(shared.path().c_str(), 01777), 0);

  ProgramOutcome outcome;
  std::string link;
  if (c.bulletin_maker) {
    link = home_.file("web");
    link_as(elsewhere_.path().string(), link, kStranger);
    outcome = run_program(as_root(bulletin_launch(home_.home(), home_.home())));
    EXPECT_EQ(outcome.err,
              "TopBoard: web/FASTMOVE.BBS: Symbolic link owned by another user\n"
              "TopBoard: web/top.html: Symbolic link owned by another user\n");
  } else {
    link = shared.file("bbs");
    link_as(elsewhere_.path().string(), link, kStranger);
    outcome = run_program(as_root(recorder_launch(link + "/", 1)));
    EXPECT_EQ(outcome.err,
              "FASTMOVE: " + link + "/FASTMOVE.CFG: Symbolic link owned by another user\n");
  }

  EXPECT_EQ(outcome.exit_status, 1) << outcome.out;
  EXPECT_EQ(elsewhere_.read("FASTMOVE.BBS"), root_bytes);
  EXPECT_EQ(elsewhere_.read("FASTMOVE.DAT"), filled_leaderboard());
  EXPECT_FALSE(elsewhere_.exists("top.html"));
  EXPECT_EQ(std::filesystem::read_symlink(link), elsewhere_.path());

  // The check names the link where the run fails on it.
  ProgramLaunch check = c.bulletin_maker ? bulletin_launch(home_.home(), home_.home())
                                         : recorder_launch(link + "/", 1);
  check.arguments = {"--check"};
  const ProgramOutcome checked = run_program(as_root(check));
  const std::string named = c.bulletin_maker ? std::string("FASTMOVE.BBS: web/FASTMOVE.BBS")
                                             : "FASTMOVE.CFG: " + link + "/FASTMOVE.CFG";
  EXPECT_NE(checked.out.find(named + ": Symbolic link owned by another user: the programs fail"),
            std::string::npos)
      << checked.out;
  EXPECT_EQ(checked.exit_status, 1);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedDirectoryOnTheWay, ::testing::ValuesIn(kLinkedDirectories),
                         [](const auto& info) { return std::string(info.param.name); });

// A configuration that another user could have written: its files outside the
// home are refused, one line each naming the file and the configuration, and the
// rest written; one that only root, the running user or the home's owner may write
// sends its files anywhere. Outside the home: a path given whole, one that leads
// out through "..", and one through a link of root's in the home.
struct PlantedConfiguration {
  const char* name;
  uid_t home_owner;
  mode_t home_mode;
  uid_t config_owner;
  mode_t config_mode;
  bool refused;
};

const PlantedConfiguration kPlantedConfigurations[] = {
    {"HomeWritableByItsGroup", 0, 02775, 0, 0644, true},
    {"ConfigurationOfAnotherUser", 0, 0755, kStranger, 0644, true},
    {"ConfigurationWritableByItsGroup", 0, 0755, 0, 0664, true},
    {"OnlyRootCanWriteIt", 0, 0755, 0, 0644, false},
    {"OnlyTheHomesOwnerCanWriteIt", kNodeUserA.uid, 0755, kNodeUserA.uid, 0644, false},
    {"StickyHomeOfTheGroup", 0, 03775, 0, 0644, true},
};

class PlantedConfigurationRun : public SharedHome,
                                public ::testing::WithParamInterface<PlantedConfiguration> {};

TEST_P(PlantedConfigurationRun, WritesOutsideTheHomeOnlyWhenNoOtherUserCouldHaveWrittenIt) {
  const PlantedConfiguration& c = GetParam();
  home_.write("FASTMOVE.DAT", filled_leaderboard());
  const std::string root_bytes = "root-only settings\n";
  elsewhere_.write("important.conf", root_bytes);
  elsewhere_.set_mode("important.conf", perms::owner_read | perms::owner_write);
  std::filesystem::create_directory(elsewhere_.path() / "web");
  link_as(elsewhere_.file("web"), home_.file("out"), 0);
  const std::string up = "../" + elsewhere_.path().filename().string() + "/top.html";
  home_.write("FASTMOVE.CFG", "OUTPUT=" + elsewhere_.file("top.bbs") + "\r\nANSIFILE=TOP.ANS\r\n" +
                                  "ASCIIFILE=" + elsewhere_.file("important.conf") +
                                  "\r\nHTMLFILE=" + up + "\r\nJSONFILE=out/top.json\r\n");
  const std::string config = home_.file("FASTMOVE.CFG");
  ASSERT_EQ(::chown(config.c_str(), c.config_owner, kBbsGroup), 0);
  ASSERT_EQ(::chmod(config.c_str(), c.config_mode), 0);
  share(home_, c.home_owner, c.home_mode);

  const ProgramOutcome outcome = run_program(as_root(bulletin_launch(home_.home(), home_.home())));

  EXPECT_NE(home_.read("TOP.ANS").find("fastest movers"), std::string::npos)
      << "the file inside not written";
  if (!c.refused) {
    EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
    EXPECT_NE(elsewhere_.read("important.conf"), root_bytes);
    EXPECT_TRUE(elsewhere_.exists("top.bbs") && elsewhere_.exists("top.html") &&
                elsewhere_.exists("web/top.json"));
    return;
  }
  EXPECT_EQ(outcome.exit_status, 1);
  std::string lines;
  for (const std::string& file : {elsewhere_.file("top.bbs"), elsewhere_.file("important.conf"), up,
                                  std::string("out/top.json")}) {
    lines += "TopBoard: ";
    lines += file;
    lines +=
        ": Outside the home directory, and named by " + config + ", which another user may write\n";
  }
  EXPECT_EQ(outcome.err, lines);
  EXPECT_EQ(elsewhere_.read("important.conf"), root_bytes);
  EXPECT_FALSE(elsewhere_.exists("top.bbs") || elsewhere_.exists("top.html") ||
               elsewhere_.exists("web/top.json"));
  EXPECT_NE(outcome.out.find("fastest movers"), std::string::npos) << "the listing was not shown";
}

INSTANTIATE_TEST_SUITE_P(Configurations, PlantedConfigurationRun,
                         ::testing::ValuesIn(kPlantedConfigurations),
                         [](const auto& info) { return std::string(info.param.name); });

// The lines a running program has written to a file, once there are count of them.
std::vector<std::string> lines_once_there(const std::string& path, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<std::string> lines;
  while (std::chrono::steady_clock::now() < deadline) {
    lines.clear();
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
      lines.push_back(line);
    }
    if (lines.size() >= count) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return lines;
}

// FMWATCH reads the configuration at every step: one that a group member renames
// over the sysop's while root's watch runs sends no write outside the home.
TEST_F(SharedHome, ConfigurationPlantedWhileRootsWatchRunsIsRefused) {
  share(home_, 0, 02775);
  add_call(home_, 1, 1500);
  const std::string root_bytes = "root-only settings\n";
  elsewhere_.write("important.conf", root_bytes);
  TempDir display;
  TempDir logs;
  ProgramLaunch launch;
  launch.binary = FMWATCH_BINARY;
  launch.arguments = {"--settle", "0.3", "--poll", "0.05"};
  launch.environment = {{"HOMEPATH", home_.home()}, {"TZ", "UTC"}};
  launch.working_directory = display.path().string();
  launch.output = Channel::file(logs.file("out"));
  launch.error = Channel::file(logs.file("err"));
  RunningProgram watch(as_root(launch));
  ASSERT_EQ(lines_once_there(logs.file("out"), 1).size(), 1U) << "the watch did not start";

  const std::string planted = home_.file("planted.cfg");
  std::ofstream(planted, std::ios::binary)
      << "MNPEXTRA=30\r\nASCIIFILE=" << elsewhere_.file("important.conf") << "\r\n";
  ASSERT_EQ(::chown(planted.c_str(), kStranger, kBbsGroup), 0);
  std::filesystem::rename(planted, home_.file("FASTMOVE.CFG"));
  add_call(home_, 1, 1600);

  const std::vector<std::string> errors = lines_once_there(logs.file("err"), 1);
  const std::vector<std::string> told = lines_once_there(logs.file("out"), 2);
  watch.kill(SIGTERM);
  EXPECT_EQ(watch.wait().exit_status, 0);
  EXPECT_EQ(errors, std::vector<std::string>{"FMWATCH: " + elsewhere_.file("important.conf") +
                                             ": Outside the home directory, and named by " +
                                             home_.file("FASTMOVE.CFG") +
                                             ", which another user may write"});
  ASSERT_EQ(told.size(), 2U);
  EXPECT_NE(told[1].find("bulletin FASTMOVE.BBS made; " + elsewhere_.file("important.conf") +
                         " could not be made"),
            std::string::npos)
      << told[1];
  EXPECT_EQ(elsewhere_.read("important.conf"), root_bytes);
}

// A new lock file is never readable by others, whatever the umask of its creator:
// anyone who can read it could stop every node with a shared lock.
TEST_F(SharedHome, NewLockFileIsOnlyTheUsersAndTheGroups) {
  struct Case {
    mode_t home_mode;
    mode_t lock_mode;
  };
  for (const Case c : {Case{0755, 0600}, Case{0775, 0660}, Case{02775, 0660}}) {
    std::filesystem::remove(home_.file("FASTMOVE.LCK"));
    share(home_, 0, c.home_mode);
    add_call(home_, 1, 1500);
    const ProgramOutcome outcome = run_program(as_root(recorder_launch(home_.home(), 1)));
    ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
    EXPECT_EQ(status_of(home_.file("FASTMOVE.LCK")).st_mode & 07777, c.lock_mode)
        << "home mode " << std::oct << c.home_mode;
  }
}

// A lock directory that another user of the home made: an old record in it costs
// a node nothing, one that the nodes may not read fails the run at once with one
// line, as a lock file of another user does; neither makes a node wait.
TEST_F(SharedHome, AnotherUsersLockDirectoryHoldsNoNodeUp) {
  struct Case {
    const char* name;
    mode_t mode;
    int status;
  };
  for (const Case& c : {Case{"an old record of another machine", 0755, 0},
                        Case{"a directory the nodes may not read", 0700, 1}}) {
    std::filesystem::remove_all(home_.file("FASTMOVE.LKD"));
    share(home_, 0, 02775);
    home_.write("FASTMOVE.DAT", filled_leaderboard());
    ASSERT_EQ(::chown(home_.file("FASTMOVE.DAT").c_str(), kNodeUserA.uid, kBbsGroup), 0);
    ASSERT_EQ(::chmod(home_.file("FASTMOVE.DAT").c_str(), 0664), 0);
    std::filesystem::create_directory(home_.file("FASTMOVE.LKD"));
    home_.write("FASTMOVE.LKD/owner",
                "FASTMOVE lock\nmachine bbs-node9\nboot b\nprocess 4711\nstarted 1\ntoken t\n");
    std::filesystem::last_write_time(
        home_.file("FASTMOVE.LKD/owner"),
        std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    for (const char* name : {"FASTMOVE.LKD", "FASTMOVE.LKD/owner"}) {
      ASSERT_EQ(::chown(home_.file(name).c_str(), kStranger, kStranger), 0);
    }
    ASSERT_EQ(::chmod(home_.file("FASTMOVE.LKD").c_str(), c.mode), 0);
    add_call(home_, 1, 1500);

    const auto start = std::chrono::steady_clock::now();
    const ProgramOutcome outcome =
        run_program(as_user(recorder_launch(home_.home(), 1), kNodeUserA));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
    EXPECT_EQ(outcome.exit_status, c.status) << c.name << ": " << outcome.err;
    if (c.status == 0) {
      EXPECT_EQ(outcome.err, "") << c.name;
      EXPECT_NE(home_.read("FASTMOVE.DAT"), filled_leaderboard()) << c.name;
    } else {
      EXPECT_EQ(outcome.err, "FASTMOVE: " + home_.file("FASTMOVE.LKD/owner") + ": " +
                                 std::strerror(EACCES) + "\n")
          << c.name;
      EXPECT_EQ(home_.read("FASTMOVE.DAT"), filled_leaderboard()) << c.name;
    }
  }
}

// Two node users of one group take turns in a group-writable home without the
// setgid bit: each keeps writing, and the leaderboard keeps the home's group.
TEST_F(SharedHome, TwoUsersAlternatingBothKeepWriting) {
  share(home_, 0, 0775);
  for (int round = 1; round <= 3; ++round) {
    for (const auto& [user, node] : {std::pair{kNodeUserA, 1}, std::pair{kNodeUserB, 2}}) {
      add_call(home_, node, 1000 + 10 * round + node);
      const ProgramOutcome outcome =
          run_program(as_user(recorder_launch(home_.home(), node), user));
      ASSERT_EQ(outcome.exit_status, 0)
          << "node " << node << " in round " << round << ": " << outcome.err;
      EXPECT_EQ(status_of(home_.file("FASTMOVE.DAT")).st_gid, kBbsGroup);
    }
  }
  const std::string board = home_.read("FASTMOVE.DAT");
  EXPECT_EQ(record(board, 1).substr(0, 4), "1032");
  EXPECT_EQ(record(board, 2).substr(0, 4), "1031");
}

// Whether setfacl and getfacl are here and the file system takes access lists;
// why not, else nothing.
std::optional<std::string> access_lists_unavailable(const TempDir& dir) {
  if (std::system("command -v setfacl >/dev/null 2>&1 && command -v getfacl >/dev/null 2>&1") !=
      0) {
    return "setfacl and getfacl are missing (Debian package acl)";
  }
  dir.write("probe", "");
  const std::string command =
      "setfacl -m u:" + std::to_string(kStranger) + ":r " + dir.file("probe") + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) {
    return "the file system of " + dir.path().string() + " takes no access lists";
  }
  std::filesystem::remove(dir.file("probe"));
  return std::nullopt;
}

std::string access_list(const std::string& path) {
  TempDir out;
  const std::string command = "getfacl -cp " + path + " >" + out.file("acl") + " 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return out.read("acl");
}

// An access list entry that gives a third user the leaderboard survives the
// replacements by other users.
TEST_F(SharedHome, ReplacementKeepsTheAccessList) {
  if (const auto reason = access_lists_unavailable(home_)) {
    GTEST_SKIP() << *reason;
  }
  share(home_, 0, 02775);
  home_.write("FASTMOVE.DAT", filled_leaderboard());
  ASSERT_EQ(::chown(home_.file("FASTMOVE.DAT").c_str(), kNodeUserA.uid, kBbsGroup), 0);
  ASSERT_EQ(::chmod(home_.file("FASTMOVE.DAT").c_str(), 0664), 0);
  const std::string grant =
      "setfacl -m u:" + std::to_string(kStranger) + ":rw " + home_.file("FASTMOVE.DAT");
  ASSERT_EQ(std::system(grant.c_str()), 0);
  const std::string before = access_list(home_.file("FASTMOVE.DAT"));
  ASSERT_NE(before.find("user:" + std::to_string(kStranger) + ":rw-"), std::string::npos) << before;
  for (int round = 1; round <= 2; ++round) {
    add_call(home_, 2, 1400 + round);
    const ProgramOutcome outcome =
        run_program(as_user(recorder_launch(home_.home(), 2), kNodeUserB));
    ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
    EXPECT_EQ(access_list(home_.file("FASTMOVE.DAT")), before) << "after round " << round;
  }
}

// An attribute of the leaderboard that a node's user may read but not set on a
// file (a file capability, which needs CAP_SETFCAP): the update fails with one
// line rather than leave a file that lacks it, the old file stays byte for byte,
// and no temporary file is left.
TEST_F(SharedHome, AnAttributeThatCannotBeCopiedFailsTheUpdate) {
  share(home_, 0, 02775);
  home_.write("FASTMOVE.DAT", filled_leaderboard());
  const std::string leaderboard = home_.file("FASTMOVE.DAT");
  ASSERT_EQ(::chown(leaderboard.c_str(), kNodeUserA.uid, kBbsGroup), 0);
  ASSERT_EQ(::chmod(leaderboard.c_str(), 0664), 0);
  // Version 2 of a file capability: cap_net_bind_service permitted.
  constexpr unsigned char kCapability[20] = {0, 0, 0, 2, 0, 4};
  if (::setxattr(leaderboard.c_str(), "security.capability", kCapability, sizeof kCapability, 0) !=
      0) {
    GTEST_SKIP() << "no file capabilities here: " << std::strerror(errno);
  }
  add_call(home_, 2, 1450);
  const ProgramOutcome outcome = run_program(as_user(recorder_launch(home_.home(), 2), kNodeUserB));
  EXPECT_EQ(outcome.exit_status, 1) << outcome.err;
  EXPECT_EQ(outcome.err, "FASTMOVE: " + leaderboard + ": " + std::strerror(EPERM) + "\n");
  EXPECT_EQ(home_.read("FASTMOVE.DAT"), filled_leaderboard());
  for (const auto& entry : std::filesystem::directory_iterator(home_.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
  }
}

// The sysop runs the recorder and the bulletin maker by hand as root, umask 022,
// in a node user's home: the files it creates are the home owner's and the
// group's, and the nodes still write.
TEST_F(SharedHome, RootRunByHandLeavesTheNodesWriting) {
  share(home_, kNodeUserA.uid, 02775);
  add_call(home_, 1, 1500);
  const ProgramOutcome by_hand = run_program(as_root(recorder_launch(home_.home(), 1)));
  ASSERT_EQ(by_hand.exit_status, 0) << by_hand.err;
  const ProgramOutcome bulletin = run_program(as_root(bulletin_launch(home_.home(), home_.home())));
  ASSERT_EQ(bulletin.exit_status, 0) << bulletin.err;
  for (const char* name : {"FASTMOVE.LCK", "FASTMOVE.DAT", "FASTMOVE.BBS"}) {
    const struct stat status = status_of(home_.file(name));
    EXPECT_EQ(status.st_uid, kNodeUserA.uid) << name;
    EXPECT_EQ(status.st_gid, kBbsGroup) << name;
    EXPECT_EQ(status.st_mode & 0060, 0060u) << name << " lacks group read and write";
  }
  for (const auto& [user, node] : {std::pair{kNodeUserB, 2}, std::pair{kNodeUserA, 3}}) {
    add_call(home_, node, 1500 + node);
    const ProgramOutcome outcome = run_program(as_user(recorder_launch(home_.home(), node), user));
    EXPECT_EQ(outcome.exit_status, 0) << "node " << node << ": " << outcome.err;
    const ProgramOutcome shown =
        run_program(as_user(bulletin_launch(home_.home(), home_.home()), user));
    EXPECT_EQ(shown.exit_status, 0) << "node " << node << ": " << shown.err;
  }
}

// Writes the text into a file of /proc/self; false when it cannot.
bool write_self(const char* name, const std::string& text) {
  const int handle = ::open(name, O_WRONLY | O_CLOEXEC);
  if (handle < 0) {
    return false;
  }
  const bool written =
      ::write(handle, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(handle) == 0 && written;
}

// The launch run as the user, in the home's group, inside a user namespace that
// maps that user alone, as systemd's PrivateUsers=yes runs a service: there the
// home's group, and the user's membership of it, show as the overflow group. The
// change of user made the process undumpable, which would leave its /proc files
// root's; the maps are its own to write once it is dumpable again.
ProgramLaunch in_namespace_of(ProgramLaunch launch, User user) {
  launch.as_ordinary_user = true;
  launch.child_setup = [user] {
    const gid_t groups[] = {kBbsGroup};
    if (::setgroups(1, groups) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0 ||
        ::prctl(PR_SET_DUMPABLE, 1) != 0 || ::unshare(CLONE_NEWUSER) != 0) {
      return false;
    }
    return write_self("/proc/self/uid_map",
                      std::to_string(user.uid) + " " + std::to_string(user.uid) + " 1") &&
           write_self("/proc/self/setgroups", "deny") &&
           write_self("/proc/self/gid_map",
                      std::to_string(user.gid) + " " + std::to_string(user.gid) + " 1");
  };
  return launch;
}

// A sandbox that hides the home's group from a node user who is in it: the new
// leaderboard cannot take that group, whether it replaces one of the group or is
// the first in the group's home. That is a failure, told on standard error, with
// the old file kept, never a leaderboard quietly left to the user's own group;
// the same run outside the sandbox keeps the group.
TEST_F(SharedHome, AGroupThatASandboxHidesFailsTheWriteLoudly) {
  if (std::system("unshare -U true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no user namespace may be made here";
  }
  share(home_, 0, 0770);
  for (const bool existing : {true, false}) {
    const std::string label = existing ? "replacing the leaderboard" : "creating it";
    std::filesystem::remove(home_.file("FASTMOVE.DAT"));
    if (existing) {
      home_.write("FASTMOVE.DAT", filled_leaderboard());
      ASSERT_EQ(::chown(home_.file("FASTMOVE.DAT").c_str(), 0, kBbsGroup), 0);
      ASSERT_EQ(::chmod(home_.file("FASTMOVE.DAT").c_str(), 0660), 0);
    }
    add_call(home_, 1, 1500);
    const ProgramOutcome hidden =
        run_program(in_namespace_of(recorder_launch(home_.home(), 1), kNodeUserA));
    EXPECT_EQ(hidden.exit_status, 1) << label;
    EXPECT_EQ(hidden.err, "FASTMOVE: " + home_.file("FASTMOVE.DAT") +
                              ": Invalid argument on giving it its group\n")
        << label;
    EXPECT_EQ(std::filesystem::exists(home_.file("FASTMOVE.DAT")), existing) << label;
    if (existing) {
      EXPECT_TRUE(home_.read("FASTMOVE.DAT") == filled_leaderboard()) << label << ": replaced";
    }
    const ProgramOutcome shown = run_program(as_user(recorder_launch(home_.home(), 1), kNodeUserA));
    ASSERT_EQ(shown.exit_status, 0) << label << ": " << shown.err;
    EXPECT_EQ(status_of(home_.file("FASTMOVE.DAT")).st_gid, kBbsGroup) << label;
  }
  for (const auto& entry : std::filesystem::directory_iterator(home_.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
  }
}

// A user who can only read the lock file holds a shared lock on it: the recorder
// waits 30 s, then ends with one line and status 1, and writes nothing.
TEST_F(SharedHome, LockHeldByAnotherProcessEndsTheRunAfterTheBound) {
  add_call(home_, 1, 1500);
  home_.write("FASTMOVE.LCK", "");
  const int holder = ::open(home_.file("FASTMOVE.LCK").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  struct flock shared {};
  shared.l_type = F_RDLCK;
  shared.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &shared), 0);

  const auto start = std::chrono::steady_clock::now();
  RunningProgram recorder(recorder_launch(home_.home(), 1));
  while (!recorder.finished() &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(45)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const bool ended = recorder.finished();
  if (!ended) {
    recorder.kill();
  }
  const ProgramOutcome outcome = recorder.wait();
  ::close(holder);
  ASSERT_TRUE(ended) << "the recorder still waited after 45 s";
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.err, "FASTMOVE: " + home_.file("FASTMOVE.LCK") +
                             ": Still locked by another process after 30 s\n");
  EXPECT_FALSE(home_.exists("FASTMOVE.DAT"));
}

// Temporary names that another user could make beforehand: the names an old
// version would take for this very process (its pid, then 0 to 99) are taken
// already, and the run still writes.
TEST_F(SharedHome, PrecreatedTemporaryNamesDoNotStopTheWrite) {
  home_.write("FASTMOVE.DAT", filled_leaderboard());
  add_call(home_, 1, 1500);
  ProgramLaunch launch = recorder_launch(home_.home(), 1);
  const std::string leaderboard = home_.file("FASTMOVE.DAT");
  launch.child_setup = [leaderboard] {
    // In the child, whose pid the program keeps.
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name =
          leaderboard + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      const int handle = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (handle < 0) {
        return false;
      }
      ::close(handle);
    }
    return true;
  };
  const ProgramOutcome outcome = run_program(launch);
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_NE(home_.read("FASTMOVE.DAT"), filled_leaderboard());
}

std::vector<std::string> temporaries(const TempDir& dir, const std::string& name) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string entry_name = entry.path().filename().string();
    if (entry_name.rfind(name + ".new-", 0) == 0) {
      found.push_back(entry_name);
    }
  }
  return found;
}

// Runs killed between creating their temporary file and renaming it leave it
// behind; once it is old enough that no live writer can own it (a minute for the
// leaderboard, whose writers hold the lock; an hour for the display file), the
// next run removes it. A younger one stays: it may be a live writer's.
struct KilledWriter {
  const char* name;
  bool bulletin_maker;
  const char* file;
  std::chrono::minutes old_enough;
  friend void PrintTo(const KilledWriter& c, std::ostream* out) { *out << c.name; }
};

const KilledWriter kKilledWriters[] = {
    {"Recorder", false, "FASTMOVE.DAT", std::chrono::minutes(2)},
    {"BulletinMaker", true, "FASTMOVE.BBS", std::chrono::minutes(61)},
};

class KilledWriters : public SharedHome, public ::testing::WithParamInterface<KilledWriter> {};

TEST_P(KilledWriters, LeaveNoTemporaryFileAfterTheNextRun) {
  const KilledWriter& c = GetParam();
  home_.write("FASTMOVE.DAT", blank_leaderboard());
  const auto launch = [&] {
    return c.bulletin_maker ? bulletin_launch(home_.home(), home_.home())
                            : recorder_launch(home_.home(), 1);
  };
  if (!c.bulletin_maker) {
    home_.write("Activity.001", one_call(1, 1500));
  } else {
    ASSERT_EQ(run_program(launch()).exit_status, 0);
  }
  // Kills at growing moments until one lands between the create and the rename.
  for (int attempt = 0; attempt < 400 && temporaries(home_, c.file).empty(); ++attempt) {
    if (!c.bulletin_maker) {
      home_.write("Activity.001", one_call(1, 1000 + attempt));
    }
    StartGate gate;
    RunningProgram run(launch(), &gate);
    gate.open();
    // Up to 100 ms: a sanitizer build starts far more slowly.
    std::this_thread::sleep_for(std::chrono::microseconds(250 * attempt));
    run.kill();
    run.wait();
  }
  const std::vector<std::string> left = temporaries(home_, c.file);
  ASSERT_FALSE(left.empty()) << "no kill landed between the create and the rename";
  // A young leftover, as a live writer's would be, stays.
  const std::string young = std::string(c.file) + ".new-0123456789abcdef";
  home_.write(young, "live");
  for (const std::string& name : left) {
    std::filesystem::last_write_time(home_.file(name),
                                     std::filesystem::file_time_type::clock::now() - c.old_enough);
  }
  if (!c.bulletin_maker) {
    home_.write("Activity.001", one_call(1, 1999));
  }
  const ProgramOutcome outcome = run_program(launch());
  ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_EQ(temporaries(home_, c.file), std::vector<std::string>{young});
}

INSTANTIATE_TEST_SUITE_P(Leftovers, KilledWriters, ::testing::ValuesIn(kKilledWriters),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fm::testing
