#pragma once

// A file holding one fuzz input, for the code that reads only through files.
// Created in the temporary directory and removed again after the run.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fm::fuzzing {

class ScratchFile {
 public:
  explicit ScratchFile(std::string_view bytes) {
    path_ = (std::filesystem::temp_directory_path() / "fastmove-fuzz-XXXXXX").string();
    const int handle = ::mkstemp(path_.data());
    if (handle < 0) {
      std::abort();
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t count = ::write(handle, bytes.data() + written, bytes.size() - written);
      if (count <= 0) {
        std::abort();
      }
      written += static_cast<std::size_t>(count);
    }
    ::close(handle);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() { ::unlink(path_.c_str()); }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Ends the run with a crash report, which libFuzzer keeps with its input.
inline void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace fm::fuzzing
