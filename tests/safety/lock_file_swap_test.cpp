// The lock file deleted or replaced while a node waits for it, with the other
// node's lock held through the system's own record locks.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bbs_files.h"
#include "built_programs.h"
#include "child_process.h"
#include "node_calls.h"
#include "temp_dir.h"

namespace fm::testing {
namespace {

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

// Until another process holds the lock file open (the recorder, trying for the
// lock now and then); Linux lists each process's descriptors in /proc. Where the
// list is missing, a pause stands in for it.
void await_lock_waiter(const std::string& path) {
  const std::filesystem::path own = "/proc/" + std::to_string(::getpid());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::error_code error;
    if (!std::filesystem::exists("/proc/self/fd", error)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return;
    }
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
      if (process.path() == own) {
        continue;
      }
      std::error_code unreadable;
      for (const auto& fd :
           std::filesystem::directory_iterator(process.path() / "fd", unreadable)) {
        std::error_code gone;
        if (std::filesystem::read_symlink(fd.path(), gone) == path) {
          return;
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  FAIL() << "the recorder never opened the lock file";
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

// Anyone who may read the leaderboard may lock it too: a reader's lock on the file
// delays the replacement a little, and costs no entry.
TEST(LeaderboardFileLocked, ByAReaderStillTakesTheCall) {
  TempDir home;
  home.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  home.write("FASTMOVE.DAT", filled_leaderboard());
  home.write(log_name(1), call_of(kGroups[0], 1, 1));
  const int reader = ::open(home.file("FASTMOVE.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  struct flock whole {};
  whole.l_type = F_RDLCK;
  whole.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
  ASSERT_EQ(::fcntl(reader, F_OFD_SETLK, &whole), 0);
#else
  ASSERT_EQ(::fcntl(reader, F_SETLK, &whole), 0);
#endif

  const ProgramOutcome outcome = RunningProgram(recorder_launch(home.home(), 1)).wait();
  ::close(reader);
  ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_EQ(record(home.read("FASTMOVE.DAT"), 1).substr(0, 4),
            std::to_string(rate_of(kGroups[0], 1, 1)));
}

// A cleanup script deletes the lock file over and over while ten nodes end their
// calls together: a node whose lock file was deleted under it must not replace the
// leaderboard that another node, locking the new lock file, has loaded meanwhile.
// With the lock file deleted in a tight loop the lock rarely keeps the nodes
// apart: what keeps every entry is the lock on the leaderboard file itself,
// held from the check that it is still the file loaded to the rename.
TEST(LockFileDeleted, InALoopWhileTenNodesRunLosesNoEntry) {
  constexpr int kNodes = 10;
  constexpr int kRounds = 300;
  TempDir home;
  home.write("FASTMOVE.CFG", "MNPEXTRA=30\r\n");
  const std::string lock = home.file("FASTMOVE.LCK");
  // Ended however the test ends: a failed assertion returns early.
  struct Cleanup {
    ChildProcess loop;
    ~Cleanup() { loop.kill(SIGKILL); }
  } cleanup{ChildProcess([&] {
    for (;;) {
      ::unlink(lock.c_str());
    }
    return 0;
  })};
  const auto rate = [](int node, int round) { return 1000 + 3 * round + node; };
  int lost = 0;
  for (int round = 1; round <= kRounds; ++round) {
    std::vector<std::unique_ptr<RunningProgram>> nodes;
    {
      StartGate gate;
      for (int node = 1; node <= kNodes; ++node) {
        CallSpec call;
        call.caller = "NODE" + std::to_string(node) + " CALLER";
        call.node = node;
        call.downloads = {{"P" + std::to_string(node), std::to_string(rate(node, round))}};
        home.write(node < 10 ? "Activity.00" + std::to_string(node) : "Activity.010",
                   call_block(call));
        nodes.push_back(
            std::make_unique<RunningProgram>(recorder_launch(home.home(), node), &gate));
      }
      gate.open();
    }
    for (auto& node : nodes) {
      const ProgramOutcome outcome = node->wait();
      ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
    }
    const std::string board = home.read("FASTMOVE.DAT");
    for (int node = 1; node <= kNodes; ++node) {
      const std::string entry =
          entry_text(std::to_string(rate(node, round)), "Y", "P" + std::to_string(node),
                     "Node" + std::to_string(node) + " Caller", "16800");
      lost += board.find(entry) == std::string::npos ? 1 : 0;
    }
  }
  EXPECT_EQ(lost, 0) << "entries lost in " << kRounds << " rounds of " << kNodes << " nodes";
}

}  // namespace
}  // namespace fm::testing
