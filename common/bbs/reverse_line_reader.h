#pragma once

// The node's activity log read from its end towards its start, one line per
// request, so that the newest call comes first and an old log costs nothing.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "run/result.h"

namespace fm {

// How much of the log is fetched from the file at first: after-call mode mostly
// needs no more. A walk that goes on takes twice as much each fetch, up to the
// largest block, so a whole log costs few reads and few ends of the leaderboard's
// hold, which ends before each read.
inline constexpr std::size_t kLogBlockSize = std::size_t{64} * 1024;
inline constexpr std::size_t kLargestLogBlockSize = std::size_t{1} << 20;
static_assert(kLargestLogBlockSize <= std::numeric_limits<std::uint32_t>::max());

class ReverseLineReader {
 public:
  // Opens the log with the read position at its end.
  static Result<ReverseLineReader> open(const std::string& path);
  // Opens the log as it stood when it ended at end: the read position there, or at
  // the end of the log when that comes first.
  static Result<ReverseLineReader> open(const std::string& path, std::uint64_t end);

  // The line in front of the read position; only while read_position() is above 0.
  // A CR ends a line and is part of none; the first byte after it (the LF of the
  // CR LF) is removed from the line returned. The first line of the log is returned
  // whole. A line keeps at most its first kMaxTextLength characters. The view stays
  // valid until the next read or close, so that a line looked at and passed over is
  // never copied.
  Result<std::string_view> read_previous_line();

  // The same line when its CR is in the block in hand: taken with no fetch, so every
  // view handed out since the last fetch stays valid. nullopt, the read position
  // unmoved, when the read needs the file.
  std::optional<std::string_view> take_line_in_hand();

  // Bytes not yet examined; 0 once the start of the log is reached.
  std::uint64_t read_position() const { return position_; }

  Status close();

  // Called before each read from the file, which may wait for the disk. A long
  // stretch of the log costs many reads, and the caller may have something to do
  // first; an error it returns ends the read with that error.
  using FetchHook = std::function<Status()>;
  void before_each_fetch(FetchHook hook) { before_fetch_ = std::move(hook); }

 private:
  // One block of the log: its bytes, where it starts in the file, and the offsets
  // in bytes of its CRs, ascending. The line ends at or past the read position
  // have been passed and are dropped from the back. A block is at most
  // kLargestLogBlockSize bytes, so an offset takes 32 bits, half the memory.
  struct Block {
    std::uint64_t start = 0;
    std::vector<char> bytes;
    std::vector<std::uint32_t> line_ends;
    std::uint64_t end() const { return start + bytes.size(); }
  };

  ReverseLineReader(File file, std::uint64_t length) : file_(std::move(file)), position_(length) {}

  // Moves the read position back to the CR in front of it, if any, without
  // keeping what it passes over, once take_line_in_hand has found none in the
  // block in hand: from here on the blocks are fetched. True when a CR was found.
  Result<bool> skip_back_to_line_end();
  // The same within the block in hand, which holds the read position: false, the
  // position unmoved, when no CR of the block lies before it.
  bool step_back_in_block();
  Status load_block_ending_at(std::uint64_t end);
  // Asks the system to read ahead of a walk that has gone past its first block.
  void advise_stretch_before(std::uint64_t start);
  // The first bytes of [begin, end), at most kMaxTextLength of them.
  Result<std::string_view> line_text(std::uint64_t begin, std::uint64_t end);
  // Fills all of buffer from offset; a log cut short while it is read leaves zero
  // bytes where it ended, so the read position stays consistent.
  Status fetch(std::uint64_t offset, std::span<char> buffer);

  File file_;
  std::uint64_t position_;
  Block block_;
  std::size_t next_block_size_ = kLogBlockSize;
  // How far down the system has been asked to read ahead: at first the start of
  // the first block fetched, which needs no asking; nullopt before any fetch.
  std::optional<std::uint64_t> advised_from_;
  // A line that runs past the block in hand, fetched on its own.
  std::string long_line_;
  FetchHook before_fetch_;
};

}  // namespace fm
