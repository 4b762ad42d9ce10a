#include "log_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bbs_files.h"
#include "temp_dir.h"

namespace fm {
namespace {

using testing::CallSpec;
using testing::TempDir;

// Where the complete lines end: past the last LF, whatever follows it; a line
// long enough to span more than one piece of reading is looked through.
TEST(CompleteLinesEnd, StandsJustPastTheLastLineFeed) {
  struct Case {
    const char* what;
    std::string log;
    std::uint64_t end;
  };
  const std::string long_tail(200000, 'x');
  const std::vector<Case> cases = {
      {"ends at a line end", "one\r\ntwo\r\n", 10},
      {"a line being written", "one\r\ntwo\r\nthr", 10},
      {"its CR written, not its LF", "one\r\ntwo\r", 5},
      {"no line end yet", "one", 0},
      {"a tail longer than a piece", "one\r\n" + long_tail, 5},
  };
  const TempDir dir;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    dir.write("Activity.001", test.log);
    Result<std::uint64_t> end = complete_lines_end(dir.file("Activity.001"), test.log.size());
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, test.end);
  }
}

CallSpec caller(const char* name) {
  CallSpec call;
  call.caller = name;
  call.downloads = {{"Zmodem", "1500"}};
  return call;
}

// The blocks from an offset: the one the offset falls into, whole, and every later
// one, oldest first, with the callers' calls; the log's first line is before any
// block, as the recorder reads it.
TEST(ReadBlocks, GivesTheBlockHoldingTheOffsetAndEveryLaterOneOldestFirst) {
  const std::string start = "18:00 Log started\r\n";
  const std::string first = testing::call_block(caller("FIRST ONE"));
  const std::string restart = std::string(79, '-') + "\r\n18:24 Node 1 started\r\n";
  const std::string second = testing::call_block(caller("SECOND ONE"));
  const std::string log = start + first + restart + second;
  const TempDir dir;
  dir.write("Activity.001", log);
  const std::uint64_t first_at = start.size();
  const std::uint64_t restart_at = first_at + first.size();
  const std::uint64_t second_at = restart_at + restart.size();

  Result<std::vector<LogBlock>> read =
      read_blocks(dir.file("Activity.001"), first_at + 7, log.size(), SpeedClasses());
  ASSERT_TRUE(read);
  const std::vector<LogBlock>* blocks = &read.value();
  ASSERT_EQ(blocks->size(), 3U);
  EXPECT_EQ((*blocks)[0].start, first_at);
  EXPECT_EQ((*blocks)[0].end, restart_at);
  ASSERT_TRUE((*blocks)[0].call);
  EXPECT_EQ((*blocks)[0].call->caller_name, "First One");
  EXPECT_EQ((*blocks)[1].start, restart_at);
  EXPECT_FALSE((*blocks)[1].call);
  EXPECT_EQ((*blocks)[2].start, second_at);
  EXPECT_EQ((*blocks)[2].end, log.size());
  ASSERT_TRUE((*blocks)[2].call);
  EXPECT_EQ((*blocks)[2].call->caller_name, "Second One");

  const Result<std::vector<LogBlock>> from_a_start =
      read_blocks(dir.file("Activity.001"), second_at, log.size(), SpeedClasses());
  ASSERT_TRUE(from_a_start);
  ASSERT_EQ(from_a_start->size(), 1U);
  EXPECT_EQ(from_a_start->front().start, second_at);

  const Result<std::vector<LogBlock>> none =
      read_blocks(dir.file("Activity.001"), log.size(), log.size(), SpeedClasses());
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace fm
