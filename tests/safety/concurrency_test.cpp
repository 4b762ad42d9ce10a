// Recorders on many nodes that end their calls at the same moment, with the
// bulletin maker reading the leaderboard meanwhile: no node's entry may be lost,
// and no bulletin may show a class half rewritten.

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
#include "node_calls.h"
#include "temp_dir.h"

namespace fm::testing {
namespace {

constexpr int kRounds = 50;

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

}  // namespace
}  // namespace fm::testing
