#include "platform/lock.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "child_process.h"
#include "platform/file.h"
#include "temp_dir.h"

namespace fm {
namespace {

using testing::ChildProcess;
using testing::run_in_child;
using testing::TempDir;

enum ChildOutcome { kRefused = 0, kGranted = 1, kFailed = 2 };

// In another process: whether a lock of the given kind could be had at once.
int try_in_other_process(const std::string& home, bool exclusive) {
  return run_in_child([&] {
    Result<LockFile> lock = LockFile::open(home);
    if (!lock) {
      return int{kFailed};
    }
    Result<bool> granted = exclusive ? lock->try_lock_exclusive() : lock->try_lock_shared();
    if (!granted) {
      return int{kFailed};
    }
    return granted.value() ? int{kGranted} : int{kRefused};
  });
}

TEST(LockFile, LivesInTheHomeDirectoryAndIsKept) {
  TempDir dir;
  EXPECT_EQ(lock_path(dir.home()), dir.home() + "FASTMOVE.LCK");
  {
    Result<LockFile> lock = LockFile::open(dir.home());
    ASSERT_TRUE(lock.ok());
    EXPECT_EQ(lock->path(), dir.file("FASTMOVE.LCK"));
    ASSERT_TRUE(lock->lock_exclusive().ok());
  }
  EXPECT_TRUE(dir.exists("FASTMOVE.LCK"));
  EXPECT_FALSE(LockFile::open(dir.home() + "missing/").ok());
}

// A wait for the lock ends without it at its bound, with the reason that names
// the bound, or at the first try after a stop was asked for (FMWATCH told to
// stop); a lock given up meanwhile is taken.
TEST(LockFile, WaitEndsAtItsBoundOrWhenStopped) {
  TempDir dir;
  Result<LockFile> holder = LockFile::open(dir.home());
  ASSERT_TRUE(holder.ok());
  ASSERT_TRUE(holder->lock_shared().ok());
  Result<LockFile> waiter = LockFile::open(dir.home());
  ASSERT_TRUE(waiter.ok());

  waiter->set_wait(LockWait{std::chrono::milliseconds(1000), nullptr});
  const auto start = std::chrono::steady_clock::now();
  const Status bounded = waiter->lock_exclusive();
  ASSERT_FALSE(bounded.ok());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(bounded.error().file, dir.file("FASTMOVE.LCK"));
  EXPECT_EQ(bounded.error().reason, "Still locked by another process after 1 s");
  EXPECT_EQ(still_locked_reason(kLockWaitLimit), "Still locked by another process after 30 s");

  int asked = 0;
  const WatchedLockWait watched(LockWait{kLockWaitLimit, [&] { return ++asked == 3; }});
  waiter->set_wait(watched.wait());
  const Status stopped = waiter->lock_exclusive();
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error().reason, kLockWaitStopped);
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(watched.stopped()) << "the failure is the stop's, for the step to hand back";

  // A wait that ends at its bound was not stopped: its failure is the step's own.
  const WatchedLockWait bounded_only(LockWait{std::chrono::milliseconds(50), [] { return false; }});
  waiter->set_wait(bounded_only.wait());
  EXPECT_FALSE(waiter->lock_exclusive().ok());
  EXPECT_FALSE(bounded_only.stopped());

  holder->unlock();
  EXPECT_TRUE(waiter->lock_exclusive().ok());
  EXPECT_EQ(asked, 3) << "a free lock is taken without asking";
}

TEST(LockFile, HeldLocksDecideWhatAnotherProcessGets) {
  if (const std::optional<std::string> why = testing::forked_children_unavailable()) {
    GTEST_SKIP() << *why;
  }
  struct Case {
    bool hold_exclusive;
    bool other_exclusive;
    int expected;
  };
  const Case cases[] = {
      {true, false, kRefused},
      {true, true, kRefused},
      {false, false, kGranted},
      {false, true, kRefused},
  };
  TempDir dir;
  Result<LockFile> lock = LockFile::open(dir.home());
  ASSERT_TRUE(lock.ok());
  for (const Case& c : cases) {
    ASSERT_TRUE((c.hold_exclusive ? lock->lock_exclusive() : lock->lock_shared()).ok());
    EXPECT_EQ(try_in_other_process(dir.home(), c.other_exclusive), c.expected)
        << "held exclusive " << c.hold_exclusive << ", asked exclusive " << c.other_exclusive;
    lock->unlock();
    EXPECT_EQ(try_in_other_process(dir.home(), c.other_exclusive), kGranted) << "after unlock";
  }
}

TEST(LockFile, ReleasingLetsAWaitingProcessInAfterTheWork) {
  if (const std::optional<std::string> why = testing::forked_children_unavailable()) {
    GTEST_SKIP() << *why;
  }
  TempDir dir;
  Result<LockFile> lock = LockFile::open(dir.home());
  ASSERT_TRUE(lock.ok());
  ASSERT_TRUE(lock->lock_exclusive().ok());
  ChildProcess waiter([&] {
    Result<LockFile> own = LockFile::open(dir.home());
    if (!own || !own->lock_shared().ok()) {
      return 2;
    }
    return dir.read("WORK") == "done" ? 0 : 1;
  });
  dir.write("WORK", "done");
  lock->unlock();
  EXPECT_EQ(waiter.wait(), 0) << "the waiting process got in before the work was finished";
}

TEST(LockFile, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
  if (const std::optional<std::string> why = testing::forked_children_unavailable()) {
    GTEST_SKIP() << *why;
  }
#ifndef F_OFD_SETLKW
  GTEST_SKIP() << "process-wide record locks are dropped by any close";
#else
  TempDir dir;
  Result<LockFile> lock = LockFile::open(dir.home());
  ASSERT_TRUE(lock.ok());
  ASSERT_TRUE(lock->lock_exclusive().ok());
  {
    Result<File> other = File::open_read(lock_path(dir.home()));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other->close().ok());
  }
  EXPECT_EQ(try_in_other_process(dir.home(), false), kRefused);
#endif
}

TEST(LockFile, ReadOnlyHomeAllowsSharedLockingOnly) {
  if (const std::optional<std::string> why = testing::permission_bits_unavailable()) {
    GTEST_SKIP() << *why;
  }
  TempDir dir;
  TempDir with_file;
  ASSERT_TRUE(LockFile::open(with_file.home()).ok());
  // Not writable by its owner either, who may be the one running the test.
  with_file.set_mode("FASTMOVE.LCK", std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  dir.make_read_only();
  with_file.make_read_only();
  const int status = run_in_child([&] {
    if (!testing::drop_root_privileges()) {
      return 99;
    }
    for (const TempDir* home : {&dir, &with_file}) {
      Result<LockFile> lock = LockFile::open(home->home());
      if (!lock || !lock->lock_shared().ok()) {
        return 1;
      }
      Status exclusive = lock->lock_exclusive();
      if (exclusive.ok() || exclusive.error().file != lock_path(home->home())) {
        return 2;
      }
    }
    return 0;
  });
  ASSERT_NE(status, 99) << "could not give up root's privileges";
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(dir.exists("FASTMOVE.LCK"));
}

}  // namespace
}  // namespace fm
