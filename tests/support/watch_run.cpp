#include "watch_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "built_programs.h"

namespace fm::testing {

using namespace std::chrono_literals;

const std::vector<std::string> kQuick = {"--settle", "0.3", "--poll", "0.05"};

void append(const TempDir& home, const std::string& name, const std::string& bytes) {
  std::ofstream out(home.path() / name, std::ios::binary | std::ios::app);
  out << bytes;
}

CallSpec call_on(int node, std::string caller, std::string speed, std::string rate) {
  CallSpec call;
  call.caller = std::move(caller);
  call.node = node;
  call.speed = std::move(speed);
  call.downloads = {{"Zmodem", std::move(rate)}, {"Ymodem-G", "90"}};
  return call;
}

std::string node_start_block(int node) {
  return std::string(79, '-') + "\r\n18:24 Node " + std::to_string(node) +
         " started, waiting for calls\r\n";
}

Bbs::Bbs() {
  home.write("FASTMOVE.CFG", kWatchConfig);
  home.write("Activity.001", call_block(call_on(1, "FIRST CALLER", "2400", "200")));
}

void run_by_hand(const Bbs& bbs, int node) {
  EXPECT_EQ(run_program(recorder_launch(bbs.home.home(), node)).exit_status, 0);
  EXPECT_EQ(run_program(bulletin_launch(bbs.home.home(), bbs.display.path().string())).exit_status,
            0);
}

void expect_files_as_by_hand(const Bbs& watched, const Bbs& by_hand) {
  EXPECT_EQ(watched.home.read("FASTMOVE.DAT"), by_hand.home.read("FASTMOVE.DAT"));
  EXPECT_EQ(watched.display.read("FASTMOVE.BBS"), by_hand.display.read("FASTMOVE.BBS"));
}

Watch::Watch(const Bbs& bbs, std::vector<std::string> options, HomeGiven home_given)
    : output_(bbs.display.file("watch.out")), error_(bbs.display.file("watch.err")) {
  ProgramLaunch launch;
  launch.binary = FMWATCH_BINARY;
  launch.arguments = std::move(options);
  launch.environment = {{"TZ", "UTC"}};
  launch.working_directory = bbs.display.path().string();
  if (home_given == HomeGiven::kHomepath) {
    launch.environment.emplace_back("HOMEPATH", bbs.home.home());
  } else {
    launch.working_directory = bbs.home.path().string();
  }
  launch.output = Channel::file(output_);
  launch.error = Channel::file(error_);
  program_.emplace(launch);
  EXPECT_TRUE(wait_for_lines(1)) << "the watch did not start";
}

Watch::~Watch() {
  if (!stopped_) {
    program_->kill();
  }
}

ProgramOutcome Watch::stop(int signal) {
  if (!program_->finished()) {
    program_->kill(signal);
  }
  stopped_ = true;
  return program_->wait();
}

bool Watch::wait_for(const std::string& path, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (lines_of(path).size() < count) {
    if (std::chrono::steady_clock::now() > deadline || program_->finished()) {
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::vector<std::string> Watch::lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::string told(const std::string& line) {
  return line.substr(std::string("2026-12-25 07:30:00 ").size());
}

}  // namespace fm::testing
