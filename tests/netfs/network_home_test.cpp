// Nodes on two machines that share one home over a real network file system: the
// home served by an SSH server of the test's own and mounted twice with sshfs,
// once with cache=no and once with sshfs's default caching, one mount for each
// "machine". The byte-range locks of one mount do not reach the other, and each
// mount numbers the files its own way: only the lock that the server decides
// keeps the machines' nodes apart.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bbs_files.h"
#include "built_programs.h"
#include "node_calls.h"
#include "platform/lock_directory.h"
#include "temp_dir.h"

namespace fm::testing {
namespace {

using namespace std::chrono_literals;

// What a command printed and how it ended.
struct CommandOutcome {
  int status = -1;
  std::string out;
};

CommandOutcome run_command(const std::string& command) {
  CommandOutcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return outcome;
  }
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
    outcome.out += buffer.data();
  }
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// The server's folder and the two machines' mounts of it.
class NetworkHome : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir();
    const CommandOutcome started =
        run_command(std::string(SSHFS_HOMES) + " start " + folder_->path().string() + " 2>&1");
    if (started.status != 0) {
      skip_reason_ = started.status == 3 ? started.out : "set-up failed: " + started.out;
    }
  }
  static void TearDownTestSuite() {
    run_command(std::string(SSHFS_HOMES) + " stop " + folder_->path().string() + " 2>&1");
    delete folder_;
    folder_ = nullptr;
  }
  // Each test has a home of its own inside the served folder, so that no mount
  // has a name of it in its cache from an earlier test.
  void SetUp() override {
    if (!skip_reason_.empty()) {
      GTEST_SKIP() << "no SSH file system here: " << skip_reason_;
    }
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directory(served());
    write_served("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  }

  std::filesystem::path served() const { return folder_->path() / "home" / name_; }
  // The home as the machine without caching sees it, and as the one with sshfs's
  // default caching does.
  std::string uncached_home() const { return (folder_->path() / "nocache" / name_).string() + "/"; }
  std::string cached_home() const { return (folder_->path() / "cached" / name_).string() + "/"; }

  void write_served(const std::string& name, const std::string& bytes) const {
    std::ofstream(served() / name, std::ios::binary) << bytes;
  }
  std::string read_served(const std::string& name) const {
    std::ifstream in(served() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Appends to a log as that machine's BBS does: through its own mount.
  static void append(const std::string& home, const std::string& name, const std::string& bytes) {
    std::ofstream(home + name, std::ios::binary | std::ios::app) << bytes;
  }

  // The program run as on another machine: a system name of its own.
  static void as_other_machine(ProgramLaunch& launch) {
    launch.child_setup = [] {
      constexpr std::string_view kName = "bbs-node2";
      return ::unshare(CLONE_NEWUTS) == 0 && ::sethostname(kName.data(), kName.size()) == 0;
    };
  }

  static TempDir* folder_;
  static std::string skip_reason_;
  std::string name_;
};

TempDir* NetworkHome::folder_ = nullptr;
std::string NetworkHome::skip_reason_;

// Eight nodes end their calls together, odd ones on the machine without caching,
// even ones on the other, round after round: every entry stays.
TEST_F(NetworkHome, NodesOfBothMachinesLoseNoEntry) {
  constexpr int kRounds = 15;
  const auto home_of = [this](int node) { return node % 2 == 1 ? uncached_home() : cached_home(); };
  for (int round = 1; round <= kRounds; ++round) {
    for (const NodeGroup& group : kGroups) {
      for (int node = group.first_node; node <= group.last_node; ++node) {
        append(home_of(node), log_name(node), call_of(group, node, round));
      }
    }
    std::vector<std::unique_ptr<RunningProgram>> recorders;
    {
      StartGate gate;
      for (int node = 1; node <= kNodeCount; ++node) {
        ProgramLaunch launch = recorder_launch(home_of(node), node);
        if (node % 2 == 0) {
          as_other_machine(launch);
        }
        recorders.push_back(std::make_unique<RunningProgram>(launch, &gate));
      }
      gate.open();
    }
    for (int node = 1; node <= kNodeCount; ++node) {
      const ProgramOutcome outcome = recorders[static_cast<std::size_t>(node - 1)]->wait();
      ASSERT_EQ(outcome.exit_status, 0) << "node " << node << ": " << outcome.err;
      EXPECT_EQ(outcome.err, "") << "node " << node;
    }
    ASSERT_EQ(read_served("FASTMOVE.DAT"), expected_leaderboard(round)) << "after round " << round;
  }
  EXPECT_FALSE(std::filesystem::exists(served() / "FASTMOVE.LKD"));
}

// A whole-log run on the other machine killed while it holds the lock: the node
// of this machine waits for the bound, not for the 30 s that end a wait, and then
// takes the lock over and records its call.
TEST_F(NetworkHome, AHolderKilledOnOneMachineHoldsTheOtherUpOnlyForTheBound) {
  std::string log;
  for (int call = 0; call < 3000; ++call) {
    log += call_of(kGroups[0], 1, call);
  }
  // Whole-log mode takes its node from its command tail.
  append(cached_home(), log_name(1), log);
  bool left_held = false;
  for (int attempt = 0; attempt < 20 && !left_held; ++attempt) {
    ProgramLaunch launch = recorder_launch(cached_home(), 1, {"1"});
    as_other_machine(launch);
    RunningProgram whole_log(launch);
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(served() / "FASTMOVE.LKD") && !whole_log.finished() &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(100us);
    }
    whole_log.kill();
    const ProgramOutcome killed = whole_log.wait();
    ASSERT_EQ(killed.err, "");
    left_held = std::filesystem::exists(served() / "FASTMOVE.LKD");
  }
  ASSERT_TRUE(left_held) << "no kill landed while the lock was held";

  append(uncached_home(), log_name(2), call_of(kGroups[0], 2, 1));
  const auto start = std::chrono::steady_clock::now();
  const ProgramOutcome outcome = run_program(recorder_launch(uncached_home(), 2));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_GE(waited, kStaleLockAge - 2s) << "another machine's fresh lock was taken over";
  EXPECT_LT(waited, kStaleLockAge + 5s);
  EXPECT_NE(read_served("FASTMOVE.DAT").find(caller_shown(2)), std::string::npos);
}

// The check of both programs names the file system and how far its locks reach;
// on the mount that caches, also how late it sees the other machine.
TEST_F(NetworkHome, TheCheckNamesTheFileSystemAndTheReachOfItsLocks) {
  write_served(log_name(1), call_of(kGroups[0], 1, 1));
  for (const bool cached : {false, true}) {
    const std::string home = cached ? cached_home() : uncached_home();
    ProgramLaunch bulletin = bulletin_launch(home, home);
    bulletin.arguments = {"--check"};
    for (const ProgramLaunch& launch : {recorder_launch(home, 1, {"--check"}), bulletin}) {
      const ProgramOutcome outcome = run_program(launch);
      EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
      EXPECT_NE(outcome.out.find("HOMEPATH: the home directory lies on fuse.sshfs, a FUSE file "
                                 "system: its locks reach this machine only"),
                std::string::npos)
          << outcome.out;
      EXPECT_NE(outcome.out.find("so the nodes of every machine that shares the home keep out"),
                std::string::npos);
      EXPECT_NE(outcome.out.find("HOMEPATH: sshfs caches names"), std::string::npos) << outcome.out;
      EXPECT_NE(outcome.out.find("keeps no access lists or extended attributes"),
                std::string::npos);
    }
  }
}

// FMWATCH on one machine takes a call that a node of the other machine logs.
TEST_F(NetworkHome, TheWatcherTakesTheCallsThatTheOtherMachineLogs) {
  TempDir outputs;
  append(cached_home(), log_name(1), call_of(kGroups[0], 1, 1));
  ProgramLaunch launch;
  launch.binary = FMWATCH_BINARY;
  launch.arguments = {"--settle", "0.3", "--poll", "0.05"};
  launch.environment = {{"HOMEPATH", uncached_home()}, {"TZ", "UTC"}};
  launch.working_directory = outputs.path().string();
  launch.output = Channel::file(outputs.file("watch.out"));
  launch.error = Channel::file(outputs.file("watch.err"));
  RunningProgram watch(launch);
  const auto started = [&] { return !outputs.read("watch.out").empty(); };
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!started() && !watch.finished() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(started()) << outputs.read("watch.err");

  append(cached_home(), log_name(1), call_of(kGroups[0], 1, 2));
  const std::string rate = std::to_string(rate_of(kGroups[0], 1, 2));
  const auto merged = [&] { return read_served("FASTMOVE.DAT").find(rate) != std::string::npos; };
  while (!merged() && !watch.finished() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  watch.kill(SIGTERM);
  const ProgramOutcome outcome = watch.wait();
  EXPECT_TRUE(merged()) << outputs.read("watch.out") << outputs.read("watch.err");
  EXPECT_EQ(outputs.read("watch.err"), "");
  EXPECT_NE(outputs.read("watch.out").find("node 001: "), std::string::npos)
      << outputs.read("watch.out");
  EXPECT_EQ(outcome.exit_status, 0);
}

}  // namespace
}  // namespace fm::testing
