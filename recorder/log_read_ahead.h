#pragma once

// Reads the blocks of an activity log ahead of its reverse reader, in a thread of
// its own: the next few blocks towards the start of the log are fetched and their
// line ends found while the reader works through the block in hand.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "file.h"
#include "log_block.h"
#include "result.h"

namespace fm {

class LogReadAhead {
 public:
  // Starts fetching blocks of block_size that end at end, end - block_size and so
  // on down to the start of the file. The file must outlive the read-ahead. Throws
  // std::system_error when no thread can be started.
  LogReadAhead(const File& file, std::uint64_t end, std::size_t block_size);
  LogReadAhead(const LogReadAhead&) = delete;
  LogReadAhead& operator=(const LogReadAhead&) = delete;
  // Stops fetching; a block being fetched is finished first.
  ~LogReadAhead();

  // The block that ends at end, into block (the storage of both is traded), once
  // it has been fetched; nullopt when end is not where the next block ends.
  std::optional<Status> take(std::uint64_t end, LogBlock& block);

 private:
  struct Fetched {
    LogBlock block;
    Status status = ok_status();
  };

  void fetch_blocks(std::uint64_t end);
  bool wait_for_room();
  LogBlock spare_block();
  void hand_on(Fetched fetched);

  const File& file_;
  const std::size_t block_size_;
  std::uint64_t next_end_;  // where the next block to be taken ends
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Fetched> fetched_;
  std::vector<LogBlock> spare_;
  bool fetching_done_ = false;
  bool stopping_ = false;
  std::thread fetcher_;
};

}  // namespace fm
