#pragma once

// An activity log written by log_generator into a directory of its own, for the
// benchmarks that read a real file. Removed with its directory when destroyed.

#include <cstdint>
#include <string>

namespace fm::bench {

class GeneratedLog {
 public:
  // A log of about size bytes; the generator's default seed, so always the same bytes.
  explicit GeneratedLog(std::uint64_t size);
  GeneratedLog(const GeneratedLog&) = delete;
  GeneratedLog& operator=(const GeneratedLog&) = delete;
  ~GeneratedLog();

  const std::string& path() const { return path_; }
  std::uint64_t size() const { return size_; }

 private:
  std::string directory_;
  std::string path_;
  std::uint64_t size_ = 0;
};

}  // namespace fm::bench
