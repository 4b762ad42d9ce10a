#pragma once

// A home directory with an activity log of node 1 written by log_generator and a
// configuration file, for the benchmarks that read real files. Removed with all in
// it when destroyed.

#include <cstdint>
#include <string>
#include <vector>

namespace fm::bench {

class GeneratedLog {
 public:
  // The generator's options, for instance {"--size", "32M"}; its default seed, so
  // the same options always give the same bytes.
  explicit GeneratedLog(const std::vector<std::string>& options);
  GeneratedLog(const GeneratedLog&) = delete;
  GeneratedLog& operator=(const GeneratedLog&) = delete;
  ~GeneratedLog();

  const std::string& path() const { return path_; }
  std::uint64_t size() const { return size_; }
  // The directory as HOMEPATH gives it, ending in "/".
  std::string home() const { return directory_ + "/"; }

 private:
  std::string directory_;
  std::string path_;
  std::uint64_t size_ = 0;
};

}  // namespace fm::bench
