#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/descriptor_posix.h"
#include "platform/process_setup.h"

namespace fm {
namespace {

constexpr const char* kNullDevice = "/dev/null";
constexpr int kStandardDescriptors = 3;

bool is_closed(int descriptor) {
  return ::fcntl(descriptor, F_GETFD) < 0 && errno == EBADF;
}

// Opens the null device on a closed descriptor: the lowest free number is the
// one taken, and every lower standard descriptor is open by now.
Status open_on_null_device(int descriptor) {
  int handle = -1;
  do {
    handle = ::open(kNullDevice, O_RDWR);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) {
    return posix::last_error(kNullDevice);
  }
  if (handle != descriptor) {
    const bool moved = ::dup2(handle, descriptor) == descriptor;
    ::close(handle);
    if (!moved) {
      return posix::last_error(kNullDevice);
    }
  }
  return ok_status();
}

Status ignore(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  if (::sigaction(signal_number, &action, nullptr) != 0) {
    return SysError{"signal " + std::to_string(signal_number), std::strerror(errno)};
  }
  return ok_status();
}

}  // namespace

Status prepare_process() {
  for (int descriptor = 0; descriptor < kStandardDescriptors; ++descriptor) {
    if (is_closed(descriptor)) {
      TRY(open_on_null_device(descriptor));
    }
  }
  TRY(ignore(SIGPIPE));
  TRY(ignore(SIGXFSZ));
  return ok_status();
}

}  // namespace fm
