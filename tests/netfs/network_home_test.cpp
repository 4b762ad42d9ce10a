// Nodes on two machines that share one home over a real network file system: the
// home served by an SSH server of the test's own and mounted twice with sshfs,
// once with cache=no and once with sshfs's default caching, one mount for each
// "machine". The byte-range locks of one mount do not reach the other, and each
// mount numbers the files its own way: only the lock that the server decides
// keeps the machines' nodes apart.

#include <gtest/gtest.h>
#include <sched.h>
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
  void SetUp() override {
    if (!skip_reason_.empty()) {
      GTEST_SKIP() << "no SSH file system here: " << skip_reason_;
    }
    for (const auto& entry : std::filesystem::directory_iterator(served())) {
      std::filesystem::remove_all(entry.path());
    }
    write_served("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  }

  static std::filesystem::path served() { return folder_->path() / "home"; }
  // The home as the machine without caching sees it, and as the one with sshfs's
  // default caching does.
  static std::string uncached_home() { return (folder_->path() / "nocache").string() + "/"; }
  static std::string cached_home() { return (folder_->path() / "cached").string() + "/"; }

  static void write_served(const std::string& name, const std::string& bytes) {
    std::ofstream(served() / name, std::ios::binary) << bytes;
  }
  static std::string read_served(const std::string& name) {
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
};

TempDir* NetworkHome::folder_ = nullptr;
std::string NetworkHome::skip_reason_;

// What the leaderboard holds after a round: each node's pair at its rate, the
// fastest node first, the newer download above the older one of equal rate.
std::string expected_leaderboard(int round) {
  std::string bytes;
  for (const NodeGroup& group : kGroups) {
    int entries = 0;
    for (int node = group.last_node; node >= group.first_node; --node) {
      const std::string rate = std::to_string(rate_of(group, node, round));
      for (const char which : {'B', 'A'}) {
        bytes += entry_text(rate, "Y", protocol_of(node, which), caller_shown(node), group.speed);
        bytes += "\r\n";
        ++entries;
      }
    }
    for (; entries < 10; ++entries) {
      bytes += std::string(55, ' ') + "\r\n";
    }
  }
  return bytes + blank_leaderboard().substr(bytes.size());
}

// Eight nodes end their calls together, odd ones on the machine without caching,
// even ones on the other, round after round: every entry stays.
TEST_F(NetworkHome, NodesOfBothMachinesLoseNoEntry) {
  constexpr int kRounds = 15;
  const auto home_of = [](int node) { return node % 2 == 1 ? uncached_home() : cached_home(); };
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

}  // namespace
}  // namespace fm::testing
