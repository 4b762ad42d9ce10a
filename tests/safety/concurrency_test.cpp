// Recorders on many nodes that end their calls at the same moment, with the
// bulletin maker reading the leaderboard meanwhile: no node's entry may be lost,
// and no bulletin may show a class half rewritten.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bbs_files.h"
#include "built_programs.h"
#include "temp_dir.h"

namespace fm::testing {
namespace {

constexpr int kRounds = 50;

// Five nodes share the fastest class with two protocols each, ten keys in all,
// so that every node's entries fit; three more nodes share the next class.
struct NodeGroup {
  int first_node;
  int last_node;
  const char* speed;
  int base_rate;  // the top rate stays below the class's plausibility cap
};
constexpr NodeGroup kGroups[] = {{1, 5, "16800", 1000}, {6, 8, "14400", 800}};
constexpr int kNodeCount = 8;

// Rates rise with every round, and differ between nodes.
int rate_of(const NodeGroup& group, int node, int round) {
  return group.base_rate + 20 * round + 2 * node;
}

std::string protocol_of(int node, char which) {
  return "N" + std::to_string(node) + which;
}

std::string caller_in_log(int node) {
  return "NODE" + std::to_string(node) + " CALLER";
}

std::string caller_shown(int node) {
  return "Node" + std::to_string(node) + " Caller";
}

std::string log_name(int node) {
  return "Activity.00" + std::to_string(node);
}

// Both downloads of a call carry the same rate: in one class write-back they rise
// together, so a bulletin that shows them apart read a class half written.
std::string call_of(const NodeGroup& group, int node, int round) {
  CallSpec call;
  call.caller = caller_in_log(node);
  call.node = node;
  call.speed = group.speed;
  const std::string rate = std::to_string(rate_of(group, node, round));
  call.downloads = {{protocol_of(node, 'A'), rate}, {protocol_of(node, 'B'), rate}};
  return call_block(call);
}

// What the leaderboard must hold after a round: each node's pair at its rate,
// fastest node first, the newer download (B) above the older one of equal rate.
std::string expected_class(const NodeGroup& group, int round) {
  std::string bytes;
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
  return bytes;
}

std::string expected_leaderboard(int round) {
  std::string bytes;
  for (const NodeGroup& group : kGroups) {
    bytes += expected_class(group, round);
  }
  return bytes + blank_leaderboard().substr(bytes.size());
}

class ConcurrentRuns : public ::testing::Test {
 protected:
  void SetUp() override { home_.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n"); }

  void append_calls(int round) {
    for (const NodeGroup& group : kGroups) {
      for (int node = group.first_node; node <= group.last_node; ++node) {
        std::ofstream log(home_.file(log_name(node)), std::ios::binary | std::ios::app);
        log << call_of(group, node, round);
      }
    }
  }

  // A TopBoard run's bulletin, checked against every state the round may show.
  void check_bulletin(const ProgramOutcome& outcome, const TempDir& directory, int round) {
    ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
    ++bulletins_;
    if (!directory.exists("FASTMOVE.BBS")) {
      // Only before the first write-back: the leaderboard did not exist yet.
      ASSERT_EQ(round, 1) << outcome.out;
      return;
    }
    const auto classes = shown_leaders(directory.read("FASTMOVE.BBS"));
    for (const NodeGroup& group : kGroups) {
      const auto shown = classes.find(std::stoi(group.speed));
      check_class_shown(group, round,
                        shown == classes.end() ? std::vector<ShownLeader>() : shown->second);
    }
    EXPECT_LE(classes.size(), std::size(kGroups));
  }

  void run_and_check_bulletin(const TempDir& directory, int round) {
    std::filesystem::remove(directory.file("FASTMOVE.BBS"));
    check_bulletin(run_program(bulletin_launch(home_.home(), directory.home())), directory, round);
  }

  static void check_class_shown(const NodeGroup& group, int round,
                                const std::vector<ShownLeader>& leaders) {
    for (std::size_t i = 1; i < leaders.size(); ++i) {
      EXPECT_GE(leaders[i - 1].rate, leaders[i].rate) << "class " << group.speed;
    }
    for (int node = group.first_node; node <= group.last_node; ++node) {
      std::map<std::string, int> rates;
      for (const ShownLeader& leader : leaders) {
        if (leader.caller == caller_shown(node)) {
          rates[leader.protocol] = leader.rate;
        }
      }
      if (rates.empty() && round == 1) {
        continue;  // this node's first call is not merged yet
      }
      ASSERT_EQ(rates.size(), 2u) << "node " << node << " in round " << round;
      const int a = rates[protocol_of(node, 'A')];
      EXPECT_EQ(a, rates[protocol_of(node, 'B')]) << "node " << node << " in round " << round;
      EXPECT_TRUE(a == rate_of(group, node, round) || a == rate_of(group, node, round - 1))
          << "node " << node << " shows " << a << " in round " << round;
    }
  }

  TempDir home_;
  TempDir bulletin_dir_;
  TempDir gated_bulletin_dir_;
  int bulletins_ = 0;
};

TEST_F(ConcurrentRuns, NodesEndingCallsTogetherLoseNoEntryAndBulletinsShowWholeClasses) {
  for (int round = 1; round <= kRounds; ++round) {
    append_calls(round);
    std::vector<std::unique_ptr<RunningProgram>> recorders;
    std::filesystem::remove(gated_bulletin_dir_.file("FASTMOVE.BBS"));
    std::optional<RunningProgram> gated_bulletin;
    {
      StartGate gate;
      for (int node = 1; node <= kNodeCount; ++node) {
        recorders.push_back(
            std::make_unique<RunningProgram>(recorder_launch(home_.home(), node), &gate));
      }
      // One bulletin starts together with the recorders, more run while they do.
      gated_bulletin.emplace(bulletin_launch(home_.home(), gated_bulletin_dir_.home()), &gate);
      gate.open();
      // Before the first write-back there is no leaderboard yet; bulletin makers that
      // probe a missing one together are tested on their own below.
      while (round > 1 && !std::all_of(recorders.begin(), recorders.end(),
                                       [](const auto& recorder) { return recorder->finished(); })) {
        run_and_check_bulletin(bulletin_dir_, round);
      }
    }
    check_bulletin(gated_bulletin->wait(), gated_bulletin_dir_, round);
    for (int node = 1; node <= kNodeCount; ++node) {
      const ProgramOutcome outcome = recorders[static_cast<std::size_t>(node - 1)]->wait();
      ASSERT_EQ(outcome.exit_status, 0) << "node " << node << ": " << outcome.err;
      EXPECT_EQ(outcome.err, "");
    }
    ASSERT_EQ(home_.read("FASTMOVE.DAT"), expected_leaderboard(round)) << "after round " << round;
    if (HasFatalFailure()) {
      return;
    }
  }
  RecordProperty("bulletins", bulletins_);
}

// Programs that probe a missing file at the same moment: each probe creates the
// file and removes it again, and another's removal may come first. Every one of
// them must still find the file missing and stop with its message.
struct MissingFileCase {
  const char* name;
  bool bulletin_maker;
  const char* files;  // what the home holds: "C" configuration, "D" leaderboard
  const char* stop_message;
  friend void PrintTo(const MissingFileCase& missing, std::ostream* out) { *out << missing.name; }
};

constexpr MissingFileCase kMissingFileCases[] = {
    {"RecordersWithoutConfiguration", false, "", "*** FASTMOVE.CFG File Missing from "},
    {"BulletinMakersWithoutLeaderboard", true, "C", "*** The FASTMOVE.DAT File is Missing from "},
};

class ConcurrentProbes : public ::testing::TestWithParam<MissingFileCase> {};

TEST_P(ConcurrentProbes, ProgramsStartedTogetherOnAMissingFileAllStop) {
  constexpr int kProbeRounds = 20;
  const MissingFileCase& missing = GetParam();
  TempDir home;
  TempDir bulletin_dir;
  if (std::string_view(missing.files).find('C') != std::string_view::npos) {
    home.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  }
  for (int node = 1; node <= kNodeCount; ++node) {
    home.write(log_name(node), call_of(kGroups[0], 1, 1));
  }
  for (int round = 1; round <= kProbeRounds; ++round) {
    std::vector<std::unique_ptr<RunningProgram>> programs;
    {
      StartGate gate;
      for (int node = 1; node <= kNodeCount; ++node) {
        programs.push_back(std::make_unique<RunningProgram>(
            missing.bulletin_maker ? bulletin_launch(home.home(), bulletin_dir.home())
                                   : recorder_launch(home.home(), node),
            &gate));
      }
      gate.open();
    }
    for (auto& program : programs) {
      const ProgramOutcome outcome = program->wait();
      ASSERT_EQ(outcome.exit_status, 0) << "round " << round << ": " << outcome.err;
      EXPECT_NE(outcome.out.find(missing.stop_message), std::string::npos) << outcome.out;
    }
  }
  EXPECT_FALSE(home.exists("FASTMOVE.DAT"));
}

INSTANTIATE_TEST_SUITE_P(MissingFiles, ConcurrentProbes, ::testing::ValuesIn(kMissingFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The lock file deleted or replaced (a sysop clearing what looks like a stale
// lock) while a node waits for it. The waiting node must take its lock on what the
// name holds now, which another node may be holding meanwhile: otherwise both
// rewrite the leaderboard at once and one node's entry is lost.
struct LockFileSwap {
  const char* name;
  std::function<void(const TempDir& home)> swap;
  friend void PrintTo(const LockFileSwap& swap, std::ostream* out) { *out << swap.name; }
};

const LockFileSwap kLockFileSwaps[] = {
    {"Deleted", [](const TempDir& home) { std::filesystem::remove(home.file("FASTMOVE.LCK")); }},
    {"Replaced",
     [](const TempDir& home) {
       home.write("FASTMOVE.LCK.new", "");
       std::filesystem::rename(home.file("FASTMOVE.LCK.new"), home.file("FASTMOVE.LCK"));
     }},
};

// The lock file opened and locked as another node's recorder holds it; closing
// the descriptor releases the lock.
int hold_lock(const std::string& path) {
  const int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
  const int command = F_OFD_SETLK;
#else
  const int command = F_SETLK;
#endif
  EXPECT_EQ(::fcntl(handle, command, &whole), 0) << path;
  return handle;
}

// Until some process waits for a lock on the file (Linux lists the waiters in
// /proc/locks after "->"); where the list is missing, a pause stands in for it.
void await_lock_waiter(const std::string& path) {
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  const std::string inode = ":" + std::to_string(status.st_ino) + " ";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::ifstream locks("/proc/locks");
    if (!locks) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return;
    }
    for (std::string line; std::getline(locks, line);) {
      if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) {
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  FAIL() << "the recorder never waited for the lock";
}

class LockFileSwapped : public ::testing::TestWithParam<LockFileSwap> {};

TEST_P(LockFileSwapped, WhileANodeWaitsLosesNoEntry) {
  TempDir home;
  home.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  home.write("FASTMOVE.DAT", filled_leaderboard());
  home.write(log_name(1), call_of(kGroups[0], 1, 1));
  const int first_holder = hold_lock(home.file("FASTMOVE.LCK"));
  RunningProgram waiting(recorder_launch(home.home(), 1));
  await_lock_waiter(home.file("FASTMOVE.LCK"));

  GetParam().swap(home);
  // Another node locks the file the name holds now, reads the leaderboard, and
  // writes it back with an entry of its own when it is done.
  const int second_holder = hold_lock(home.file("FASTMOVE.LCK"));
  std::string leaderboard = home.read("FASTMOVE.DAT");
  const std::string own_entry = entry_text("900", "Y", "Other", "Other Node", "14400");
  leaderboard.replace(class_begin(2), own_entry.size(), own_entry);
  ::close(first_holder);
  for (int wait = 0; wait < 60 && !waiting.finished(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  home.write("FASTMOVE.DAT.new", leaderboard);
  std::filesystem::rename(home.file("FASTMOVE.DAT.new"), home.file("FASTMOVE.DAT"));
  ::close(second_holder);

  const ProgramOutcome outcome = waiting.wait();
  ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
  const std::string after = home.read("FASTMOVE.DAT");
  EXPECT_EQ(record(after, 11).substr(0, own_entry.size()), own_entry);
  EXPECT_EQ(record(after, 1).substr(0, 4), std::to_string(rate_of(kGroups[0], 1, 1)))
      << "the waiting node's entry is lost";
}

INSTANTIATE_TEST_SUITE_P(LockFile, LockFileSwapped, ::testing::ValuesIn(kLockFileSwaps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fm::testing
