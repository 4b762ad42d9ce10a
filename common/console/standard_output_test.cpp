// Standard output led into a pipe by a forked child, where the console's hook can
// see what the pipe holds: only a POSIX system runs a part of the test that way.

#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "child_process.h"
#include "console/console_output.h"
#include "console/standard_output.h"
#include "platform/terminal.h"

namespace fm {
namespace {

// Bytes waiting to be read from a pipe.
int pending_bytes(int descriptor) {
  int count = 0;
  return ::ioctl(descriptor, FIONREAD, &count) == 0 ? count : -1;
}

// The hook of a console on standard output runs before each write to it: when it
// runs, what was written before is in the pipe and what it precedes is not yet.
TEST(StandardOutput, DeviceWriteHookRunsBeforeEachWrite) {
  for (const char* force_color : {"", "1"}) {
    SCOPED_TRACE(force_color);
    const int status = testing::run_in_child([force_color] {
      int ends[2];
      if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0 ||
          ::setenv("FORCE_COLOR", force_color, 1) != 0) {
        return 2;
      }
      std::vector<int> pending_at_hook;
      {
        StandardOutput device;
        Console console(make_standard_output(device));
        console.before_device_write([&] { pending_at_hook.push_back(pending_bytes(ends[0])); });
        for (int part = 0; part < 2; ++part) {
          for (int line = 0; line < 30; ++line) {
            console.write_line("a line that scrolls off");
          }
          console.flush();
          console.flush();  // nothing left to write, so no hook
        }
        console.before_device_write(nullptr);
        console.write_line("written with no hook");
        console.finish();
      }
      const int total = pending_bytes(ends[0]);
      const bool before_each = pending_at_hook.size() == 2 && pending_at_hook[0] == 0 &&
                               pending_at_hook[1] > 0 && total > pending_at_hook[1];
      return before_each ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
}  // namespace fm
