// Standard output led into a file by a forked child, where the test can see
// what the file holds: only a POSIX system runs a part of the test that way.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "child_process.h"
#include "console/console_output.h"
#include "console/standard_output.h"
#include "platform/terminal.h"

namespace fm {
namespace {

// A console on standard output with its device writes deferred: nothing reaches
// the file before the flush, though more was written than a buffer holds, and all
// of it after.
TEST(StandardOutput, DeferredWritesReachTheFileOnlyAtTheFlush) {
  for (const char* force_color : {"", "1"}) {
    SCOPED_TRACE(force_color);
    const int status = testing::run_in_child([force_color] {
      std::FILE* file = std::tmpfile();
      if (file == nullptr || ::dup2(::fileno(file), STDOUT_FILENO) < 0 ||
          ::setenv("FORCE_COLOR", force_color, 1) != 0) {
        return 2;
      }
      const std::string line = "a line that scrolls off";
      const std::size_t lines = OutputBuffer::kFlushSize / line.size() + 100;
      off_t before_flush = -1;
      {
        StandardOutput device;
        Console console(make_standard_output(device));
        console.defer_device_writes(true);
        for (std::size_t i = 0; i < lines; ++i) {
          console.write_line(line);
        }
        before_flush = ::lseek(STDOUT_FILENO, 0, SEEK_END);
        console.flush();
        console.finish();
      }
      const off_t total = ::lseek(STDOUT_FILENO, 0, SEEK_END);
      return before_flush == 0 && total > static_cast<off_t>(OutputBuffer::kFlushSize) ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
}  // namespace fm
