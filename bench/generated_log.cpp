#include "generated_log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace fm::bench {
namespace {

std::string make_directory() {
  std::filesystem::path pattern = std::filesystem::temp_directory_path() / "fm-bench-XXXXXX";
  std::string text = pattern.string();
  if (::mkdtemp(text.data()) == nullptr) {
    throw std::runtime_error("cannot create a directory for the benchmark log");
  }
  return text;
}

// Benchmarks have no error path of their own: a log that cannot be made ends the run.
void run_generator(const std::string& size, const std::string& path) {
  std::string program = FASTMOVE_LOG_GENERATOR;
  std::array<std::string, 6> words = {program, "--size", size, "--out", path, ""};
  std::vector<char*> argv;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    argv.push_back(words[i].data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("log_generator failed");
  }
}

}  // namespace

GeneratedLog::GeneratedLog(std::uint64_t size) : directory_(make_directory()) {
  path_ = directory_ + "/Activity.001";
  run_generator(std::to_string(size), path_);
  size_ = std::filesystem::file_size(path_);
}

GeneratedLog::~GeneratedLog() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

}  // namespace fm::bench
