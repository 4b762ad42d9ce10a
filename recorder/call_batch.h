#pragma once

// Calls handed from one thread to the next in batches. Their text lies in one
// buffer, written and read in order, so a batch crosses between processor caches
// at the speed of a copy rather than a cache miss for every string.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "call.h"
#include "result.h"

namespace fm {

// Gives back the storage of a call that held very long lines, so that one such
// call does not keep its memory for the rest of the run.
void release_if_large(Call& call);

class CallBatch {
 public:
  // Empties the batch; the buffers keep their storage unless it has grown large.
  void clear();
  // Gives back the storage of a batch that has grown large, and the lines taken
  // from calls; it may then only be cleared.
  void release_if_large();
  // Adds a copy of call; the download lines of a call with very long ones are
  // taken from it instead.
  void add(Call& call);
  std::size_t size() const { return records_.size(); }
  std::size_t text_bytes() const { return text_.size() + taken_bytes_; }
  // The own fields of call number index, into call; its downloads member is left.
  void get_caller(std::size_t index, Call& call) const;
  // Its download lines, as views of the batch, into lines.
  void get_download_lines(std::size_t index, std::vector<std::string_view>& lines) const;

  // What the merging thread got through: the calls to show, fewer than size() when
  // merging failed on the way, and of those the ones merged, which are all but the
  // last when the leaderboard could not be had for it. Kept in the batch itself,
  // where nothing that the reading thread writes shares their memory.
  std::size_t calls_to_show = 0;
  std::size_t calls_merged = 0;
  // Set when the log could not be read on after the batch's last call.
  std::optional<SysError> read_error;

 private:
  struct Span {
    std::size_t begin = 0;
    std::size_t length = 0;
  };
  struct Record {
    Span caller_name;
    Span speed_text;
    float connect_speed = 0;
    MnpFlag mnp_flag;
    // The first download's index in downloads_, or the index in taken_ of them all.
    std::size_t first_download = 0;
    std::size_t download_count = 0;
    bool taken = false;
  };

  Span append(std::string_view text);
  std::string_view text_of(Span span) const { return {text_.data() + span.begin, span.length}; }

  std::string text_;
  std::vector<Record> records_;
  std::vector<Span> downloads_;
  std::vector<std::vector<std::string>> taken_;
  std::size_t taken_bytes_ = 0;
};

}  // namespace fm
