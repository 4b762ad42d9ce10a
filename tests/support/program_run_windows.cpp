// The program runner on Windows: CreateProcessW with an environment block that
// holds exactly the launch's variables (and SystemRoot, without which Windows
// programs cannot load the system's libraries), the standard handles led as the
// channels say. What only a POSIX system has is refused with its reason.

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "platform/handle_windows.h"
#include "program_run.h"

namespace fm::testing {
namespace {

constexpr const char* kPassedOn[] = {"SystemRoot"};

using fm::windows::wide;

// A handle that this process owns and closes.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  // The source is left with null, so exactly one of the two objects closes the handle.
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    // The handle held before is not closed here: it passes to the other object, whose destructor
    // closes it. For a temporary, that is the end of the statement.
    std::swap(handle_, other.handle_);
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { reset(); }

  HANDLE get() const { return handle_; }
  // Both values count as no handle, because CreateFileW reports failure with INVALID_HANDLE_VALUE
  // while an unset handle is null.
  bool is_open() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  void reset() {
    if (is_open()) {
      ::CloseHandle(handle_);
    }
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// Handles made with these attributes reach the child, since start_process calls CreateProcessW
// with handle inheritance on.
SECURITY_ATTRIBUTES inheritable() {
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.bInheritHandle = TRUE;
  return attributes;
}

OwnedHandle open_file(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
  SECURITY_ATTRIBUTES attributes = inheritable();
  OwnedHandle handle(::CreateFileW(wide(path).c_str(), access,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   &attributes, disposition, flags, nullptr));
  if (!handle.is_open()) {
    throw std::runtime_error("cannot open " + path);
  }
  return handle;
}

// A file that the child writes its output to and the parent reads back; the
// system removes it once the last handle to it is closed. A name still taken by
// another capture is passed over.
OwnedHandle capture_file() {
  const std::filesystem::path directory = std::filesystem::temp_directory_path();
  SECURITY_ATTRIBUTES attributes = inheritable();
  // Process 4711 tries fastmove-out-4711-0 first, then fastmove-out-4711-1 if CREATE_NEW finds
  // that name taken. Any error other than ERROR_FILE_EXISTS ends the loop with an exception.
  for (unsigned attempt = 0;; ++attempt) {
    const std::filesystem::path name =
        directory /
        ("fastmove-out-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(attempt));
    OwnedHandle handle(
        ::CreateFileW(name.wstring().c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes,
                      CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (handle.is_open()) {
      return handle;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) {
      throw std::runtime_error("cannot create " + name.string());
    }
  }
}

// The read end comes first in the pair, the write end second. Only the write end stays
// inheritable: a child holding a read end of its own would keep the pipe from ever breaking.
std::pair<OwnedHandle, OwnedHandle> make_pipe() {
  SECURITY_ATTRIBUTES attributes = inheritable();
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &attributes, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  // This process's end stays here.
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  return {OwnedHandle(read_end), OwnedHandle(write_end)};
}

// Reads from offset 0 by explicit positions, because the child's inherited handle shares this
// one's file pointer and its writes have moved it to the end. The end of the file shows as a
// failed read or a count of 0.
std::string read_back(HANDLE handle) {
  std::string bytes;
  char buffer[64 * 1024];
  std::uint64_t offset = 0;
  for (;;) {
    OVERLAPPED position{};
    // The offset is split into two 32-bit halves: 4 GiB + 5 gives Offset 5 and OffsetHigh 1.
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32U);
    DWORD count = 0;
    if (!::ReadFile(handle, buffer, sizeof buffer, &count, &position) || count == 0) {
      return bytes;
    }
    bytes.append(buffer, count);
    offset += count;
  }
}

struct Connection {
  OwnedHandle opened;  // the child's handle, closed here once it runs
  OwnedHandle kept;    // a capture file to read back, or a pipe's read end to hold
  // Borrowed from opened or kept, so it is valid only while that owner lives; null for a closed
  // channel.
  HANDLE child_end = nullptr;
  bool captured = false;
};

// Turns a channel into the handle that the child gets and the one that this process keeps. The
// caller must hold the result until the process has been created.
Connection connect(const Channel& channel, bool for_input) {
  using Kind = Channel::Kind;
  Connection connection;
  if (for_input && (channel.kind == Kind::kCaptured || channel.kind == Kind::kUnreadPipe ||
                    channel.kind == Kind::kBrokenPipe)) {
    throw std::invalid_argument("an output channel given as standard input");
  }
  const DWORD access = for_input ? GENERIC_READ : GENERIC_WRITE;
  switch (channel.kind) {
    case Kind::kCaptured:
      connection.kept = capture_file();
      // The child writes through the very handle that is kept, so the file lasts until wait has
      // read it back.
      connection.child_end = connection.kept.get();
      connection.captured = true;
      break;
    case Kind::kNullDevice:
      connection.opened = open_file("NUL", access, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
      break;
    case Kind::kClosed:
      break;
    case Kind::kFile:
      // An input file must already exist; an output file is created, or emptied if it is there.
      connection.opened = open_file(channel.path, access, for_input ? OPEN_EXISTING : CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL);
      break;
    case Kind::kDescriptor:
      throw std::invalid_argument("a POSIX descriptor as a channel: none on Windows");
    case Kind::kUnreadPipe:
      // The read end is held but not read, so the child's writes block once the pipe's buffer is
      // full instead of failing.
      std::tie(connection.kept, connection.opened) = make_pipe();
      break;
    case Kind::kBrokenPipe:
      connection.opened = std::move(make_pipe().second);  // the read end is closed at once
      break;
  }
  // A captured channel has set child_end already and leaves opened empty; a closed one keeps null.
  if (connection.opened.is_open()) {
    connection.child_end = connection.opened.get();
  }
  return connection;
}

// Called before any channel is opened, so a refused launch leaves no file or pipe behind.
void refuse_posix_only(const ProgramLaunch& launch) {
  if (launch.file_size_limit) {
    throw std::invalid_argument("a file-size limit: no such thing on Windows");
  }
  if (!launch.ignored_signals.empty()) {
    throw std::invalid_argument("ignored signals: no such thing on Windows");
  }
  if (launch.as_ordinary_user) {
    throw std::invalid_argument("running as another user: not done on Windows");
  }
  if (launch.child_setup) {
    throw std::invalid_argument("a setting made in a forked child: none on Windows");
  }
}

// An argument as the C runtime's command-line parser gives it back: quoted, with
// backslashes doubled only before a quote.
std::wstring quoted(const std::wstring& argument) {
  // An empty argument needs its quotes too, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean. In a\"b one is
    // pending at the quote, so 1 * 2 + 1 = 3 are written before it; in a\b c the single one stays
    // single.
    text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text.push_back(c);
  }
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

std::wstring command_line(const ProgramLaunch& launch) {
  // The binary must come first and be quoted: CreateProcessW gets no separate program name and
  // takes it from the start of this line, where a bare space could split the path.
  std::wstring line = quoted(wide(launch.binary));
  for (const std::string& argument : launch.arguments) {
    line += L" " + quoted(wide(argument));
  }
  return line;
}

// NAME=value strings, sorted by name as Windows keeps them, each ended by a NUL,
// the whole block by another.
std::wstring environment_block(const ProgramLaunch& launch) {
  std::vector<std::wstring> entries;
  for (const auto& [name, value] : launch.environment) {
    entries.push_back(wide(name + "=" + value));
  }
  for (const char* name : kPassedOn) {
    if (const char* value = std::getenv(name)) {
      entries.push_back(wide(std::string(name) + "=" + value));
    }
  }
  // Compared in upper case, so b=1 sorts before C=2, although plain character order would put C
  // first.
  std::sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](wchar_t x, wchar_t y) { return std::towupper(x) < std::towupper(y); });
  });
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    // A=1 and B=2 become A=1, NUL, B=2, NUL, and the last push_back below adds the closing NUL.
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

// wine now and then fails a start with ERROR_INTERNAL_ERROR when many programs
// start at once; a few more tries get it started.
constexpr int kStartAttempts = 10;
// Ten attempts have nine pauses between them, so a start that keeps failing costs about 450 ms of
// sleep.
constexpr DWORD kStartRetryMilliseconds = 50;

// The line and the environment are taken as mutable strings because CreateProcessW may write into
// the command line's buffer. On false, GetLastError still holds the last attempt's error, which
// the caller reports.
bool start_process(std::wstring& line, std::wstring& environment, const std::wstring& directory,
                   DWORD flags, STARTUPINFOW& startup, PROCESS_INFORMATION& started) {
  for (int attempt = 1;; ++attempt) {
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, environment.data(),
                         directory.empty() ? nullptr : directory.c_str(), &startup, &started)) {
      return true;
    }
    if (::GetLastError() != ERROR_INTERNAL_ERROR || attempt == kStartAttempts) {
      return false;
    }
    ::Sleep(kStartRetryMilliseconds);
  }
}

}  // namespace

struct RunningProgram::State {
  OwnedHandle process;
  OwnedHandle thread;
  std::thread release;  // resumes a program held back at a gate
  OwnedHandle out;
  OwnedHandle err;
  bool out_captured = false;
  bool err_captured = false;
  int killed_by = 0;
  // Once set, there is nothing left to wait for: either the start failed or wait has collected the
  // code.
  std::optional<DWORD> exit_code;
  std::string start_failure;  // why the program could not be started, shown as its error output

  // The order matters. The join comes first, as the release thread still uses the thread handle
  // and a suspended program could not end; it blocks until the gate is opened. Closing the output
  // handles next makes a child stuck on a full pipe fail its write, so that the final wait can
  // return.
  ~State() {
    if (release.joinable()) {
      release.join();
    }
    out.reset();
    err.reset();
    if (process.is_open() && !exit_code) {
      ::WaitForSingleObject(process.get(), INFINITE);
    }
  }
};

RunningProgram::RunningProgram(const ProgramLaunch& launch, const StartGate* gate)
    : state_(std::make_unique<State>()) {
  refuse_posix_only(launch);
  Connection input = connect(launch.input, true);
  Connection output = connect(launch.output, false);
  Connection error = connect(launch.error, false);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.child_end;
  startup.hStdOutput = output.child_end;
  startup.hStdError = error.child_end;
  std::wstring line = command_line(launch);
  std::wstring environment = environment_block(launch);
  const std::wstring directory = wide(launch.working_directory);
  PROCESS_INFORMATION started{};
  // The block holds wide characters, which CreateProcessW must be told. With a gate the program is
  // created suspended, so none of its code runs before the release thread resumes it.
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | (gate != nullptr ? CREATE_SUSPENDED : 0);
  // A failed start does not throw: wait later returns kExecFailed as the exit status and this text
  // as the error output.
  if (!start_process(line, environment, directory, flags, startup, started)) {
    state_->exit_code = kExecFailed;
    state_->start_failure = "CreateProcessW failed with error " + std::to_string(::GetLastError());
    return;
  }
  state_->process = OwnedHandle(started.hProcess);
  state_->thread = OwnedHandle(started.hThread);
  if (gate != nullptr) {
    HANDLE opened = nullptr;
    const HANDLE self = ::GetCurrentProcess();
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    ::DuplicateHandle(self, reinterpret_cast<HANDLE>(gate->event()), self, &opened, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    // Captures plain handle values. The thread handle stays owned by State, which joins this
    // thread before closing it.
    state_->release = std::thread([opened, thread = started.hThread] {
      ::WaitForSingleObject(opened, INFINITE);
      ::CloseHandle(opened);
      ::ResumeThread(thread);
    });
  }
  // Only the kept handles move on. The child's ends in opened are closed when the connections go
  // out of scope here, while the child goes on with its inherited copies.
  state_->out = std::move(output.kept);
  state_->err = std::move(error.kept);
  state_->out_captured = output.captured;
  state_->err_captured = error.captured;
}

// Defaulted here, where State is complete, since destroying it needs its full definition.
RunningProgram::RunningProgram(RunningProgram&& other) noexcept = default;
RunningProgram::~RunningProgram() = default;

// Polls with a timeout of 0 and collects nothing; a program still held at its gate counts as not
// finished.
bool RunningProgram::finished() {
  return state_->exit_code || ::WaitForSingleObject(state_->process.get(), 0) == WAIT_OBJECT_0;
}

// No signal is sent: the number is only remembered for wait to report. If TerminateProcess fails,
// killed_by stays 0 and the program's own exit code counts.
void RunningProgram::kill(int signal) {
  if (!state_->exit_code && state_->process.is_open() &&
      ::TerminateProcess(state_->process.get(), 1)) {
    state_->killed_by = signal;
  }
}

// The first call waits and builds the outcome; later calls return the stored one. With a gate it
// blocks until the gate is opened.
ProgramOutcome RunningProgram::wait() {
  if (!outcome_) {
    ProgramOutcome outcome;
    if (state_->release.joinable()) {
      state_->release.join();
    }
    if (!state_->exit_code) {
      ::WaitForSingleObject(state_->process.get(), INFINITE);
      DWORD code = 0;
      ::GetExitCodeProcess(state_->process.get(), &code);
      state_->exit_code = code;
      PROCESS_MEMORY_COUNTERS memory{};
      if (::GetProcessMemoryInfo(state_->process.get(), &memory, sizeof memory)) {
        // PeakWorkingSetSize is in bytes: 5242880 becomes 5120 KiB.
        outcome.peak_rss_kib = static_cast<long>(memory.PeakWorkingSetSize / 1024);
      }
    }
    // A killed program reports kAbnormalExit, not the 1 that TerminateProcess gave it.
    outcome.exit_status =
        state_->killed_by != 0 ? kAbnormalExit : static_cast<int>(*state_->exit_code);
    outcome.signal = state_->killed_by;
    // Read only now that the process has ended, so its output is complete.
    if (state_->out_captured) {
      outcome.out = read_back(state_->out.get());
    }
    if (state_->err_captured) {
      outcome.err = read_back(state_->err.get());
    }
    outcome.err += state_->start_failure;
    outcome_ = std::move(outcome);
  }
  return *outcome_;
}

int file_size_signal() {
  return 0;
}

std::optional<std::string> file_size_limits_unavailable() {
  return "a Windows process has no file-size limit";
}

std::optional<std::string> stop_signals_unavailable() {
  return "the runner ends a Windows program only with TerminateProcess: it sends no console "
         "control event, which reaches only a program on the sender's own console";
}

ProgramOutcome run_program(const ProgramLaunch& launch) {
  return RunningProgram(launch).wait();
}

}  // namespace fm::testing
