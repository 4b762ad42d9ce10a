// The program runner on the shell and the system's small tools: a fault test that
// closes a descriptor, breaks a pipe or limits the file size must get exactly
// that in the program it starts, or it passes without testing anything.

#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace fm::testing {
namespace {

// PATH is the only variable given, enough for the scripts to find cat, env, sort and the like.
// Tests adjust the returned launch before running it.
ProgramLaunch shell(const std::string& script) {
  ProgramLaunch launch;
  launch.binary = "/bin/sh";
  launch.arguments = {"-c", script};
  launch.environment = {{"PATH", "/usr/bin:/bin"}};
  return launch;
}

// Writes which of the standard descriptors the shell finds open ("o") or closed
// ("c") to the file, then "x" to standard output.
std::string descriptor_probe(const std::string& file) {
  // The string is complete before the redirection opens the file, which could otherwise take a
  // closed descriptor's number and make it look open. It goes to a file because standard output
  // may be the closed one.
  return "s=; for d in 0 1 2; do if [ -e /proc/$$/fd/$d ]; then s=${s}o; else s=${s}c; fi; done; "
         "printf %s \"$s\" >" +
         file + "; printf x";
}

TEST(ProgramRun, StandardDescriptorsLeadWhereTheLaunchSays) {
  TempDir dir;
  dir.write("in", "from the file");
  struct Case {
    const char* name;
    Channel input;
    Channel output;
    std::string script;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"input from a file", Channel::file(dir.file("in")), Channel::captured(), "cat",
       "from the file"},
      {"input from the null device", Channel::null_device(), Channel::captured(), "cat", ""},
      {"output to a file", Channel::null_device(), Channel::file(dir.file("out")), "printf y", ""},
  };
  for (const Case& c : cases) {
    ProgramLaunch launch = shell(c.script);
    launch.input = c.input;
    launch.output = c.output;
    const ProgramOutcome outcome = run_program(launch);
    EXPECT_EQ(outcome.exit_status, 0) << c.name;
    EXPECT_EQ(outcome.out, c.out) << c.name;
  }
  EXPECT_EQ(dir.read("out"), "y");
}

TEST(ProgramRun, ClosedDescriptorsAreClosedAtStartAndTheOthersOpen) {
  TempDir dir;
  const struct {
    // The launch's channel to close, as a pointer to member; null leaves all three open.
    Channel ProgramLaunch::*closed;
    std::string open;
  } cases[] = {
      {nullptr, "ooo"},
      {&ProgramLaunch::input, "coo"},
      {&ProgramLaunch::output, "oco"},
      {&ProgramLaunch::error, "ooc"},
  };
  for (const auto& c : cases) {
    ProgramLaunch launch = shell(descriptor_probe(dir.file("open")));
    if (c.closed != nullptr) {
      launch.*c.closed = Channel::closed();
    }
    const ProgramOutcome outcome = run_program(launch);
    EXPECT_EQ(dir.read("open"), c.open);
    // The second letter stands for standard output: with "oco" the final printf has nowhere to
    // write, so nothing is captured. The exit status is left unchecked because that printf then
    // fails.
    EXPECT_EQ(outcome.out, c.open[1] == 'o' ? "x" : "") << c.open;
  }
}

TEST(ProgramRun, OutputToADescriptorOfTheTest) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ProgramLaunch launch = shell("printf through");
  launch.output = Channel::of_descriptor(ends[1]);
  EXPECT_EQ(run_program(launch).exit_status, 0);
  ::close(ends[1]);
  // Zero-filled, so the 7 bytes of "through" end in a null. The write end is closed first, so a
  // program that wrote nothing gives end of file instead of blocking the read.
  char bytes[16] = {};
  EXPECT_EQ(::read(ends[0], bytes, sizeof bytes), 7);
  EXPECT_EQ(std::string(bytes), "through");
  ::close(ends[0]);
}

// A broken pipe and a file-size limit end the program by their signals unless it
// starts with them ignored; then the write fails and the program goes on.
TEST(ProgramRun, SignalsStartAtTheirDefaultUnlessIgnored) {
  TempDir dir;
  struct Case {
    const char* name;
    int signal;
    std::string script;
    Channel output;
    std::optional<std::uint64_t> file_size_limit;
  };
  // The second script writes 2000 bytes against a limit of 1000. The limit holds for the captured
  // standard error too, where the few bytes of "after" stay well below it.
  const std::vector<Case> cases = {
      {"broken pipe", SIGPIPE, "printf x; printf after >&2", Channel::broken_pipe(), {}},
      {"file size", SIGXFSZ, "printf %2000s x >" + dir.file("big") + "; printf after >&2",
       Channel::captured(), 1000},
  };
  for (const Case& c : cases) {
    ProgramLaunch launch = shell(c.script);
    launch.output = c.output;
    launch.file_size_limit = c.file_size_limit;
    const ProgramOutcome ended = run_program(launch);
    EXPECT_EQ(ended.signal, c.signal) << c.name;
    EXPECT_EQ(ended.exit_status, kAbnormalExit) << c.name;

    // The same launch runs again: each run makes its own broken pipe, and the script's redirection
    // truncates the big file.
    launch.ignored_signals = {c.signal};
    const ProgramOutcome went_on = run_program(launch);
    EXPECT_EQ(went_on.signal, 0) << c.name;
    // Searched for, not compared, since the shell may put its own message about the failed write
    // in front.
    EXPECT_NE(went_on.err.find("after"), std::string::npos) << c.name << ": " << went_on.err;
  }
  // The bytes up to the limit are kept; only what lies past it is refused.
  EXPECT_EQ(dir.read("big").size(), 1000u);
}

TEST(ProgramRun, ExactEnvironmentAndWorkingDirectory) {
  if (::getenv("ASAN_OPTIONS") != nullptr || ::getenv("UBSAN_OPTIONS") != nullptr ||
      ::getenv("LSAN_OPTIONS") != nullptr) {
    GTEST_SKIP() << "the sanitizers' settings are passed on too";
  }
  TempDir dir;
  // The shell sets PWD by itself, so it is filtered out; sorting makes the order of the rest
  // predictable.
  ProgramLaunch launch = shell("pwd; env | grep -v '^PWD=' | sort");
  launch.environment.emplace_back("HOMEPATH", "/srv/bbs/");
  launch.working_directory = dir.path().string();
  const ProgramOutcome outcome = run_program(launch);
  EXPECT_EQ(outcome.out, dir.path().string() + "\nHOMEPATH=/srv/bbs/\nPATH=/usr/bin:/bin\n");
}

TEST(ProgramRun, KillEndsTheProgramByTheSignalGiven) {
  // With exec, sleep takes over the shell's process, so the signal reaches sleep itself and leaves
  // no orphan behind.
  RunningProgram sleeper(shell("exec sleep 60"));
  EXPECT_FALSE(sleeper.finished());
  sleeper.kill(SIGTERM);
  EXPECT_EQ(sleeper.wait().signal, SIGTERM);
  // Answered from the end that wait recorded; the child is already reaped.
  EXPECT_TRUE(sleeper.finished());
}

TEST(ProgramRun, GateHoldsTheProgramBackUntilOpened) {
  TempDir dir;
  StartGate gate;
  // The script does nothing but create the file, which therefore shows whether the program has
  // started.
  RunningProgram program(shell(": >" + dir.file("started")), &gate);
  ::usleep(50000);
  // The pause gives a program that was not held back time to create the file.
  EXPECT_FALSE(dir.exists("started"));
  gate.open();
  EXPECT_EQ(program.wait().exit_status, 0);
  EXPECT_TRUE(dir.exists("started"));
}

TEST(ProgramRun, OrdinaryUserAndFurtherSetup) {
  ProgramLaunch launch = shell("id -u; ulimit -n");
  launch.as_ordinary_user = true;
  // Runs in the forked child, so the test's own descriptor limit is untouched; ulimit -n reports
  // the 40 back.
  launch.child_setup = [] {
    const rlimit limit{40, 40};
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
  };
  const ProgramOutcome outcome = run_program(launch);
  // Root's run becomes nobody, 65534; for an ordinary user dropping privileges changes nothing, so
  // the test's own uid is expected.
  const std::string uid = std::to_string(::geteuid() == 0 ? 65534 : ::geteuid());
  EXPECT_EQ(outcome.out, uid + "\n40\n");

  // A setup that returns false ends the child before exec, so the shell never runs.
  launch.child_setup = [] { return false; };
  EXPECT_EQ(run_program(launch).exit_status, kSetupFailed);
}

}  // namespace
}  // namespace fm::testing
