/*
 * Puts calls into a CallBatch and compares what comes back. One helper builds a call, another
 * reads it by index through both getters, and the tests cover copied text, lines taken from the
 * call, and reuse after clear(). Since add() may empty a call's download lines, the expected
 * values are kept apart from the call that is handed over.
 */
#include "call_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace fm {
namespace {

Call make_call(std::string name, float speed, char mnp, std::vector<std::string> downloads) {
  Call call;
  call.caller_name = std::move(name);
  call.connect_speed = speed;
  // The cast drops the decimals that std::to_string gives a float, so 16800 becomes "16800" and
  // not "16800.000000".
  call.speed_text = speed == 0 ? "0" : std::to_string(static_cast<int>(speed));
  call.mnp_flag = MnpFlag(mnp);
  call.downloads = std::move(downloads);
  return call;
}

// The call as the batch gives it back: its own fields, and its lines as views.
void expect_same_call(const CallBatch& batch, std::size_t index, const Call& original) {
  Call caller;
  // A marker that must survive, showing that get_caller() leaves the downloads alone.
  caller.downloads = {"kept"};
  batch.get_caller(index, caller);
  EXPECT_EQ(caller.caller_name, original.caller_name);
  EXPECT_EQ(caller.connect_speed, original.connect_speed);
  EXPECT_EQ(caller.speed_text, original.speed_text);
  EXPECT_EQ(caller.mnp_flag, original.mnp_flag);
  EXPECT_EQ(caller.downloads, std::vector<std::string>{"kept"});
  // This entry must vanish, showing that the lines are replaced and not added to.
  std::vector<std::string_view> lines = {"stale"};
  batch.get_download_lines(index, lines);
  EXPECT_EQ(lines,
            std::vector<std::string_view>(original.downloads.begin(), original.downloads.end()));
}

TEST(CallBatch, CallsComeOutAsTheyWentIn) {
  const std::string long_line(40000, 'x');
  // Di Four's ten lines of 30000 bytes pass the limit together and are taken, while the calls
  // around it are copied. Ed Five then shows that the copied lines after a taken call are still
  // found at the right index.
  const std::vector<Call> calls = {
      make_call("Anne One", 16800, 'Y',
                {"[DL] A.ZIP (1 bytes) via Zmodem (CPS = 2100)", long_line}),
      make_call("", 0, 'N', {}),
      make_call("Bob Two", 2400, ' ', {std::string("a\0b", 3), "", "third line"}),
      make_call("Cy Three", 300, 'Y', {"one"}),
      make_call("Di Four", 9600, 'N', std::vector<std::string>(10, std::string(30000, 'l'))),
      make_call("Ed Five", 1200, 'N', {"after the long ones"}),
  };
  CallBatch batch;
  // Each call is copied here because add() empties the downloads of a call whose lines it takes,
  // and the originals are needed for the comparison below.
  for (Call call : calls) {
    batch.add(call);
  }
  ASSERT_EQ(batch.size(), calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    expect_same_call(batch, i, calls[i]);
  }
}

// Lines too long to be worth a copy are taken from the call, and counted all the same.
TEST(CallBatch, VeryLongLinesAreTakenNotCopied) {
  CallBatch batch;
  Call call =
      make_call("Anne One", 16800, 'Y', std::vector<std::string>(3, std::string(100000, 'x')));
  batch.add(call);
  EXPECT_TRUE(call.downloads.empty());
  // The name and speed are still copied, 8 + 5 bytes, and the taken lines add 300000, making
  // 300013.
  EXPECT_EQ(batch.text_bytes(), std::string("Anne One16800").size() + 300000);
  std::vector<std::string_view> lines;
  batch.get_download_lines(0, lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], std::string(100000, 'x'));
}

TEST(CallBatch, ClearedBatchHoldsNothingOfItsLastUse) {
  CallBatch batch;
  // Long enough to be taken, so clear() has to reset the count of taken bytes as well as the
  // copied text.
  Call first = make_call("Anne One", 16800, 'Y', {std::string(300000, 'x')});
  batch.add(first);
  batch.calls_to_show = 1;
  batch.calls_merged = 1;
  batch.read_error = SysError{"log", "Input/output error"};
  batch.clear();
  EXPECT_EQ(batch.size(), 0u);
  EXPECT_EQ(batch.text_bytes(), 0u);
  EXPECT_EQ(batch.calls_to_show, 0u);
  EXPECT_EQ(batch.calls_merged, 0u);
  EXPECT_FALSE(batch.read_error.has_value());
  Call next = make_call("Bob Two", 2400, 'N', {"line"});
  const Call expected = next;
  batch.add(next);
  expect_same_call(batch, 0, expected);
}

}  // namespace
}  // namespace fm
