#include "log_read_ahead.h"

#include <utility>

namespace fm {
namespace {

// Enough to keep the reader supplied; little memory.
constexpr std::size_t kBlocksAhead = 4;

}  // namespace

LogReadAhead::LogReadAhead(const File& file, std::uint64_t end, std::size_t block_size)
    : file_(file), block_size_(block_size), next_end_(end) {
  fetcher_ = std::thread([this, end] { fetch_blocks(end); });
}

// The fetching thread: block after block towards the start of the file, a few
// ahead of the reader; a failed fetch is handed on and ends the fetching.
void LogReadAhead::fetch_blocks(std::uint64_t end) {
  while (end > 0 && wait_for_room()) {
    Fetched fetched{spare_block(), ok_status()};
    const std::uint64_t start = end > block_size_ ? end - block_size_ : 0;
    fetched.status = fill_log_block(file_, start, end, fetched.block);
    const bool failed = !fetched.status;
    hand_on(std::move(fetched));
    if (failed) {
      break;
    }
    end = start;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    fetching_done_ = true;
  }
  changed_.notify_all();
}

// The storage of a block the reader is done with, if there is one.
LogBlock LogReadAhead::spare_block() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (spare_.empty()) {
    return LogBlock();
  }
  LogBlock block = std::move(spare_.back());
  spare_.pop_back();
  return block;
}

void LogReadAhead::hand_on(Fetched fetched) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    fetched_.push_back(std::move(fetched));
  }
  changed_.notify_all();
}

LogReadAhead::~LogReadAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  fetcher_.join();
}

bool LogReadAhead::wait_for_room() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return stopping_ || fetched_.size() < kBlocksAhead; });
  return !stopping_;
}

std::optional<Status> LogReadAhead::take(std::uint64_t end, LogBlock& block) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (end != next_end_) {
    return std::nullopt;
  }
  changed_.wait(lock, [this] { return !fetched_.empty() || fetching_done_; });
  if (fetched_.empty()) {
    return std::nullopt;
  }
  Fetched fetched = std::move(fetched_.front());
  fetched_.pop_front();
  std::swap(block, fetched.block);
  spare_.push_back(std::move(fetched.block));
  next_end_ = block.start;
  lock.unlock();
  changed_.notify_all();
  return fetched.status;
}

}  // namespace fm
