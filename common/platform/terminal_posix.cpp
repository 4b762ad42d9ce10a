#include <errno.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <string>

#include "platform/terminal.h"
#include "text/text_ops.h"

namespace fm {

namespace {

// "CP437", "IBM437", "ibm-437" and the like all name code page 437.
bool names_cp437(std::string_view codeset) {
  std::string name = upper_case(codeset);
  std::erase_if(name, [](char c) { return c == '-' || c == '_'; });
  return name == "CP437" || name == "IBM437";
}

}  // namespace

bool standard_output_is_terminal() {
  return isatty(STDOUT_FILENO) == 1;
}

// The environment's locale is taken only for this question and then put back, so the
// rest of the program keeps the "C" locale's byte-wise character rules.
bool locale_is_cp437() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string previous = current ? current : "C";
  bool cp437 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    cp437 = codeset != nullptr && names_cp437(codeset);
  }
  static_cast<void>(std::setlocale(LC_CTYPE, previous.c_str()));
  return cp437;
}

Status write_standard_output(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written == 0) {
      errno = EIO;  // no progress and no reason given: report it as an I/O failure
    }
    if (written <= 0) {
      return SysError{"standard output", std::strerror(errno)};
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return ok_status();
}

}  // namespace fm
