/*
 * Packs calls into shared buffers and unpacks them by index. Text is appended to one string and
 * recorded as offsets, which stay right when the string grows and moves; download lines totalling
 * more than kTextKept are moved whole into a table of their own. The views handed out for download
 * lines point into the batch, so they must not be used once it is changed or cleared.
 */
#include "call_batch.h"

#include <utility>

namespace fm {
namespace {

// A batch that once held a call of very long lines gives that storage back.
constexpr std::size_t kTextKept = std::size_t{256} << 10;

// Counts capacity, not size, because a reused string can hold far more storage than its present
// text needs.
std::size_t text_capacity(const std::vector<std::string>& lines) {
  std::size_t bytes = 0;
  for (const std::string& line : lines) {
    bytes += line.capacity();
  }
  return bytes;
}

std::size_t text_size(const std::vector<std::string>& lines) {
  std::size_t bytes = 0;
  for (const std::string& line : lines) {
    bytes += line.size();
  }
  return bytes;
}

}  // namespace

void release_if_large(Call& call) {
  if (text_capacity(call.downloads) > kTextKept) {
    // The swap frees the table and its strings, where clear() would keep the table's own storage.
    std::vector<std::string>().swap(call.downloads);
  }
}

void CallBatch::release_if_large() {
  if (text_.capacity() > kTextKept) {
    std::string().swap(text_);
    std::vector<Span>().swap(downloads_);
  }
  // Dropped whatever the size of text_, as a table gets in here only by exceeding the limit.
  std::vector<std::vector<std::string>>().swap(taken_);
}

void CallBatch::clear() {
  release_if_large();
  text_.clear();
  records_.clear();
  downloads_.clear();
  taken_bytes_ = 0;
  calls_to_show = 0;
  calls_merged = 0;
  read_error.reset();
}

void CallBatch::add(Call& call) {
  Record record;
  record.caller_name = append(call.caller_name);
  record.speed_text = append(call.speed_text);
  record.connect_speed = call.connect_speed;
  record.mnp_flag = call.mnp_flag;
  record.download_count = call.downloads.size();
  const std::size_t download_bytes = text_size(call.downloads);
  // Three lines of 100000 bytes make 300000, above the limit of 262144, so they are taken; a
  // single line of 40000 is copied.
  if (download_bytes > kTextKept) {
    // Copied, such a call would be held twice while it waits to be shown.
    record.taken = true;
    // Read before the push_back, so it is the index that the new table will get.
    record.first_download = taken_.size();
    taken_bytes_ += download_bytes;
    taken_.push_back(std::move(call.downloads));
    call.downloads.clear();
  } else {
    record.first_download = downloads_.size();
    for (const std::string& download : call.downloads) {
      downloads_.push_back(append(download));
    }
  }
  records_.push_back(record);
}

// The index is not checked and must be below size().
void CallBatch::get_caller(std::size_t index, Call& call) const {
  const Record& record = records_[index];
  call.caller_name.assign(text_of(record.caller_name));
  call.speed_text.assign(text_of(record.speed_text));
  call.connect_speed = record.connect_speed;
  call.mnp_flag = record.mnp_flag;
}

void CallBatch::get_download_lines(std::size_t index, std::vector<std::string_view>& lines) const {
  const Record& record = records_[index];
  lines.clear();
  if (record.taken) {
    const std::vector<std::string>& taken = taken_[record.first_download];
    lines.assign(taken.begin(), taken.end());
    return;
  }
  for (std::size_t i = 0; i < record.download_count; ++i) {
    lines.push_back(text_of(downloads_[record.first_download + i]));
  }
}

CallBatch::Span CallBatch::append(std::string_view text) {
  // Must be made before the append, while the size is still the new text's start: "16800" added
  // after "Anne One" gets begin 8 and length 5.
  const Span span{text_.size(), text.size()};
  text_.append(text);
  return span;
}

}  // namespace fm
