// A home directory shared by several local users: each node its own user in one
// group, and the sysop running the programs as root by hand. Another user of the
// home must not be able to make a run damage files, stop every node or lock the
// nodes out. The users here are numbers only: root gives the programs any user
// and group it likes, and no account needs to exist for them.

#include <fcntl.h>
#include <grp.h>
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
