#include "watcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bbs_files.h"
#include "temp_dir.h"

namespace fm {
namespace {

using testing::TempDir;

// A rotation renames the log between the poll's look at the directory and the
// read of the log: the watch tells no failure of it.
TEST(WatcherPoll, ALogRenamedBetweenTheLookAndTheReadIsNoFailure) {
  TempDir home;
  home.write("Activity.001", testing::one_download_block("FIRST CALLER", "9600", {"Z", "950"}));
  std::vector<std::string> failures;
  WatchOptions options;
  options.settle = std::chrono::nanoseconds(0);
  Watcher watcher(WatchedHome{home.home(), home.home(), "HOMEPATH"}, options,
                  Watcher::Reporter{[](std::string_view) {},
                                    [&](const SysError& failure) {
                                      failures.push_back(failure.file + ": " + failure.reason);
                                    }});
  const auto no_stop = [](std::chrono::nanoseconds) { return false; };
  watcher.poll(no_stop);

  std::ofstream(home.path() / "Activity.001", std::ios::binary | std::ios::app)
      << testing::one_download_block("NEXT CALLER", "9600", {"Z", "960"});
  bool renamed = false;
  watcher.poll([&](std::chrono::nanoseconds) {
    if (!renamed) {
      std::filesystem::rename(home.path() / "Activity.001", home.path() / "Activity.bak");
      renamed = true;
    }
    return false;
  });
  EXPECT_TRUE(renamed) << "the log was not due";
  EXPECT_EQ(failures, std::vector<std::string>{});
}

}  // namespace
}  // namespace fm
