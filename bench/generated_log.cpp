/*
 * Makes a temporary directory, fills it with a generated log and a configuration file, and deletes
 * the whole tree on destruction. The directory comes first because both files go into it.
 * log_generator then runs as a child process, and the log's size is taken only once that process
 * has ended with status 0.
 */
#include "generated_log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace fm::bench {
namespace {

std::string make_directory() {
  std::filesystem::path pattern = std::filesystem::temp_directory_path() / "fm-bench-XXXXXX";
  std::string text = pattern.string();
  // mkdtemp overwrites the six X's in place, so it gets a writable copy, which then holds the real
  // name.
  if (::mkdtemp(text.data()) == nullptr) {
    throw std::runtime_error("cannot create a directory for the benchmark log");
  }
  return text;
}

// Benchmarks have no error path of their own: a log that cannot be made ends the run.
void run_generator(std::vector<std::string> words, const std::string& path) {
  std::string program = FASTMOVE_LOG_GENERATOR;
  words.insert(words.begin(), program);
  words.push_back("--out");
  words.push_back(path);
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must not change between here and the
  // spawn.
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("log_generator failed");
  }
}

void write_configuration(const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  file << "MNPEXTRA=30\r\nSHOWTOP=5\r\n";
  if (!file) {
    throw std::runtime_error("cannot write the benchmark configuration");
  }
}

}  // namespace

GeneratedLog::GeneratedLog(const std::vector<std::string>& options) : directory_(make_directory()) {
  path_ = directory_ + "/Activity.001";
  run_generator(options, path_);
  size_ = std::filesystem::file_size(path_);
  write_configuration(directory_ + "/FASTMOVE.CFG");
}

GeneratedLog::~GeneratedLog() {
  // With an error_code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

}  // namespace fm::bench
