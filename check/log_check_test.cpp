#include "log_check.h"

#include <gtest/gtest.h>

#include <string>

#include "bbs_files.h"

namespace fm {
namespace {

using testing::log_lines;

const std::string kSeparator = log_lines({testing::kSeparator});
// One call of two lines, so each use adds 2 to the expected CR LF count; the other three constants
// add 1 each.
const std::string kCall = log_lines({"18:02 JOHN SMITH [Node 1] at 14400", "18:02 Connect MNP:Y"});
const std::string kOtherCall = log_lines({"19:10 MARY [Node 1] at 2400"});
const std::string kEvent = log_lines({"20:00 Event: nightly maintenance"});

// The same log fed one byte at a time: nothing may depend on where a read ends.
LogSummary scan_bytewise(std::string_view bytes) {
  LogScan scan;
  for (const char byte : bytes) {
    // The view points at the loop's own copy of the byte, which is gone after this turn, so feed
    // has to take what it needs before it returns.
    scan.feed(std::string_view(&byte, 1));
  }
  return scan.finish();
}

struct LogCase {
  const char* what;
  std::string log;
  // A CR LF pair counts once, under cr_lf, and not again under lf or cr.
  std::uint64_t cr_lf, lf, cr, blocks, calls;
  const char* newest_caller;  // nullptr: none
  // Independent of newest_caller: an event behind the last call makes this false while the
  // caller's name stays.
  bool newest_block_is_call;
};

TEST(LogCheck, FindsTheCallBlocksAsTheRecorderReadsThem) {
  const LogCase cases[] = {
      {"two calls", kSeparator + kOtherCall + kSeparator + kCall, 5, 0, 0, 2, 2, "John Smith",
       true},
      {"an event after the calls", kSeparator + kCall + kSeparator + kEvent, 5, 0, 0, 2, 1,
       "John Smith", false},
      {"ends with a separator line", kSeparator + kCall + kSeparator, 4, 0, 0, 2, 1, "John Smith",
       false},
      {"first line is a call header, dropped like a separator", kOtherCall + kSeparator + kCall, 4,
       0, 0, 1, 1, "John Smith", true},
      {"no separator: every line but the first is the block", kEvent + kCall, 3, 0, 0, 0, 1,
       "John Smith", true},
      {"header without \" [\" is no call", kSeparator + "18:02 JOHN[Node 1] at 2400\r\n", 2, 0, 0,
       1, 0, nullptr, false},
      {"LF alone: one line, no call", "-----\n18:02 JOHN SMITH [Node 1] at 14400\n", 0, 2, 0, 1, 0,
       nullptr, false},
      {"a CR without LF eats the next line's first byte",
       "-----\r#18:02 JOHN SMITH [Node 1] at 14400\rX\r\n", 1, 0, 2, 1, 1, "John Smith", true},
      {"a header beyond the longest line kept, cut but still a call",
       kSeparator + "18:02 JOHN SMITH [Node 1] at 14400 " + std::string(40000, 'x') + "\n\r\n", 2,
       1, 0, 1, 1, "John Smith", true},
      {"two CRs: an empty line between", "-----\r\r\n18:02 JOHN SMITH [Node 1] at 14400\r\n", 2, 0,
       1, 1, 0, nullptr, false},
      {"empty", "", 0, 0, 0, 0, 0, nullptr, false},
  };
  for (const LogCase& c : cases) {
    for (const LogSummary& summary : {scan_log(c.log), scan_bytewise(c.log)}) {
      EXPECT_EQ(summary.bytes, c.log.size()) << c.what;
      EXPECT_EQ(summary.cr_lf_ends, c.cr_lf) << c.what;
      EXPECT_EQ(summary.lf_ends, c.lf) << c.what;
      EXPECT_EQ(summary.cr_ends, c.cr) << c.what;
      EXPECT_EQ(summary.blocks, c.blocks) << c.what;
      EXPECT_EQ(summary.calls, c.calls) << c.what;
      EXPECT_EQ(summary.newest_caller,
                c.newest_caller ? std::optional<std::string>(c.newest_caller) : std::nullopt)
          << c.what;
      EXPECT_EQ(summary.newest_block_is_call, c.newest_block_is_call) << c.what;
    }
  }
}

TEST(LogCheck, ALogOfLineFeedsAloneIsAProblemAndAnEventAtItsEndIsNot) {
  CheckReport lf_only;
  describe_log(scan_log("-----\n18:02 JOHN SMITH [Node 1] at 14400\n"), "Activity.001",
               "/bbs/Activity.001", lf_only);
  // Stops the test here if the count differs, so that back() below is not called on an empty list.
  ASSERT_EQ(lf_only.problem_count(), 1U);
  EXPECT_EQ(lf_only.findings().back().text,
            "its lines end in LF alone: FASTMOVE ends a line only at a CR, reads the whole log as "
            "one line and finds no call; the BBS must write CR LF line ends (convert this log with "
            "unix2dos or the like)");

  CheckReport event_last;
  describe_log(scan_log(kSeparator + kCall + kSeparator + kEvent), "Activity.001",
               "/bbs/Activity.001", event_last);
  EXPECT_EQ(event_last.problem_count(), 0U);
  // The second separator opens the event's block, which gives 2 blocks but still 1 call.
  EXPECT_EQ(event_last.findings().front().text,
            "/bbs/Activity.001, " +
                std::to_string(2 * kSeparator.size() + kCall.size() + kEvent.size()) +
                " bytes, CR LF line ends, 2 blocks behind separator lines, 1 caller's call, the "
                "newest by John Smith");
}

}  // namespace
}  // namespace fm
