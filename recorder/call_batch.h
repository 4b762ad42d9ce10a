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

// A call copied out of a batch. Its strings keep their storage from one call to
// the next, so copying costs no allocation once the longest lines have been seen.
class CallCopy {
 public:
  const Call& call() const { return call_; }
  // As release_if_large, the lines kept aside included.
  void release_if_large();

 private:
  friend class CallBatch;
  void set_download_count(std::size_t count);

  Call call_;
  std::vector<std::string> spare_;
};

class CallBatch {
 public:
  // Empties the batch; the buffers keep their storage unless it has grown large.
  void clear();
  // Gives back the storage of a batch that has grown large; it may then be cleared.
  void release_if_large();
  void add(const Call& call);
  std::size_t size() const { return records_.size(); }
  std::size_t text_bytes() const { return text_.size(); }
  // Call number index of the batch.
  void get(std::size_t index, CallCopy& copy) const;
  // The same without its download lines, into call, which keeps its downloads.
  void get_caller(std::size_t index, Call& call) const;
  // The download lines of call number index, as views of the batch.
  std::size_t download_count(std::size_t index) const { return records_[index].download_count; }
  std::string_view download(std::size_t index, std::size_t number) const {
    return text_of(downloads_[records_[index].first_download + number]);
  }

  // What the merging thread found for each call: false when the leaderboard could
  // not be had, and only the report is to be shown.
  std::vector<bool> merged;
  // The number of calls to show: fewer than size() when merging failed on the way.
  std::size_t calls_to_show = 0;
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
    std::size_t first_download = 0;
    std::size_t download_count = 0;
  };

  Span append(std::string_view text);
  std::string_view text_of(Span span) const { return {text_.data() + span.begin, span.length}; }

  std::string text_;
  std::vector<Record> records_;
  std::vector<Span> downloads_;
};

}  // namespace fm
