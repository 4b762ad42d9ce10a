#include "platform/lock_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "temp_dir.h"

namespace fm {
namespace {

using testing::TempDir;

// A lock directory as another holder left it: its record as given.
void plant_lock(const TempDir& home, const LockOwner& owner) {
  std::filesystem::create_directory(home.path() / "FASTMOVE.LKD");
  home.write("FASTMOVE.LKD/owner", owner_record(owner));
}

void age_record(const TempDir& home, std::chrono::seconds age) {
  std::filesystem::last_write_time(home.path() / "FASTMOVE.LKD/owner",
                                   std::filesystem::file_time_type::clock::now() - age);
}

// What a try gave: its value, or none for a failure.
std::optional<bool> outcome(const Result<bool>& result) {
  return result.ok() ? std::optional<bool>(result.value()) : std::nullopt;
}

LockOwner other_machine() {
  return LockOwner{"bbs-node2", "another boot", 4711, "1234", "feedfacefeedface"};
}

TEST(OwnerRecord, ReadsBackWhatWasWrittenAndNothingElse) {
  const LockOwner owner = other_machine();
  EXPECT_EQ(parse_owner_record(owner_record(owner)), owner);
  const std::string record = owner_record(owner);
  for (const std::string& text :
       {std::string(), std::string("garbage\n"), record.substr(0, record.size() - 1),
        record.substr(0, record.find("token"))}) {
    EXPECT_EQ(parse_owner_record(text), std::nullopt) << text;
  }
  EXPECT_EQ(locked_by_reason(owner), "Locked by process 4711 on bbs-node2");
}

// One holder at a time; the lock passes on once given up, and what is left in
// the home is the spare directory that the next holder reuses.
TEST(LockDirectory, IsHeldByOneAtATime) {
  TempDir home;
  LockDirectory first(home.home());
  LockDirectory second(home.home());
  ASSERT_EQ(outcome(first.try_take()), true);
  EXPECT_EQ(outcome(second.try_take()), false);
  ASSERT_TRUE(second.last_owner());
  EXPECT_EQ(second.last_owner()->process, this_process_owner().process);
  EXPECT_EQ(outcome(first.still_ours()), true);
  EXPECT_EQ(outcome(second.still_ours()), false);
  first.release();
  ASSERT_EQ(outcome(second.try_take()), true);
  EXPECT_EQ(outcome(second.still_ours()), true);
  second.release();
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"FASTMOVE.LKD.spare"});
}

// A lock that its holder left: a process of this machine that is gone is taken
// over at once; another machine's only once the server's times make it older
// than the bound.
struct StaleCase {
  const char* name;
  bool this_machine;
  std::chrono::seconds age;
  bool taken;
};

constexpr StaleCase kStaleCases[] = {
    {"GoneProcessOfThisMachine", true, std::chrono::seconds(0), true},
    {"FreshLockOfAnotherMachine", false, std::chrono::seconds(0), false},
    {"LockOfAnotherMachineWithinTheBound", false, kStaleLockAge - std::chrono::seconds(3), false},
    {"LockOfAnotherMachinePastTheBound", false, kStaleLockAge + std::chrono::seconds(1), true},
};

class StaleLock : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StaleLock, IsTakenOverAsItsOwnerSays) {
  const StaleCase& c = GetParam();
  TempDir home;
  LockOwner owner = other_machine();
  if (c.this_machine) {
    owner = this_process_owner();
    owner.process = 0x7ffffff0;  // beyond any process number the system gives
    owner.token = "0123456789abcdef";
  }
  plant_lock(home, owner);
  age_record(home, c.age);
  LockDirectory taker(home.home());
  EXPECT_EQ(outcome(taker.try_take()), c.taken);
  EXPECT_EQ(outcome(taker.still_ours()), c.taken);
  EXPECT_EQ(parse_owner_record(home.read("FASTMOVE.LKD/owner")) == owner, !c.taken);
  EXPECT_FALSE(std::filesystem::exists(home.path() / "FASTMOVE.LKD.breaking"));
}

INSTANTIATE_TEST_SUITE_P(Owners, StaleLock, ::testing::ValuesIn(kStaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A holder that another took for stale no longer owns the lock, and its release
// leaves the new holder's lock in place.
TEST(LockDirectory, AHolderTakenOverKnowsAndLeavesTheNewLock) {
  TempDir home;
  LockDirectory holder(home.home());
  ASSERT_EQ(outcome(holder.try_take()), true);
  age_record(home, kStaleLockAge + std::chrono::seconds(5));
  // The same record, as another machine sees it: a process it cannot look at.
  LockOwner as_seen = *parse_owner_record(home.read("FASTMOVE.LKD/owner"));
  as_seen.machine = "bbs-node1";
  home.write("FASTMOVE.LKD/owner", owner_record(as_seen));
  age_record(home, kStaleLockAge + std::chrono::seconds(5));
  LockDirectory taker(home.home());
  ASSERT_EQ(outcome(taker.try_take()), true);
  EXPECT_EQ(outcome(holder.still_ours()), false);
  holder.release();
  EXPECT_EQ(outcome(taker.still_ours()), true);
}

// A link put at the spare's name by another user is never written through: the
// next holder makes a directory of its own.
TEST(LockDirectory, ALinkAtTheSparesNameIsNotFollowed) {
  TempDir home;
  TempDir elsewhere;
  std::error_code error;
  std::filesystem::create_directory_symlink(elsewhere.path(), home.path() / "FASTMOVE.LKD.spare",
                                            error);
  if (error) {
    GTEST_SKIP() << "no symbolic links here: " << error.message();
  }
  LockDirectory lock(home.home());
  ASSERT_EQ(outcome(lock.try_take()), true);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  EXPECT_FALSE(std::filesystem::is_symlink(home.path() / "FASTMOVE.LKD"));
  lock.release();
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

// Another node user's spare may hold, at the record's name, a hard link to a file
// of someone else's: the record is made anew beside it, never written into it.
TEST(LockDirectory, ARecordInTheSpareThatLinksElsewhereIsNotWrittenInto) {
  TempDir home;
  const std::string kept = "a file of someone else's\n";
  home.write("other.txt", kept);
  std::filesystem::create_directory(home.path() / "FASTMOVE.LKD.spare");
  std::error_code error;
  std::filesystem::create_hard_link(home.path() / "other.txt",
                                    home.path() / "FASTMOVE.LKD.spare" / "owner", error);
  if (error) {
    GTEST_SKIP() << "no hard links here: " << error.message();
  }
  LockDirectory lock(home.home());
  ASSERT_EQ(outcome(lock.try_take()), true);
  EXPECT_EQ(home.read("other.txt"), kept);
  EXPECT_EQ(std::filesystem::hard_link_count(home.path() / "other.txt"), 1U);
  lock.release();
  EXPECT_EQ(home.read("other.txt"), kept);
}

TEST(LockDirectory, AFileAtItsNameIsAFailure) {
  TempDir home;
  home.write("FASTMOVE.LKD", "");
  LockDirectory lock(home.home());
  const Result<bool> taken = lock.try_take();
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.error().file, home.file("FASTMOVE.LKD"));
}

}  // namespace
}  // namespace fm
