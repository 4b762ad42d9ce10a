#include "whole_log_walk.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "call.h"
#include "call_batch.h"
#include "call_block.h"
#include "leaderboard_update.h"
#include "speed_class.h"
#include "stage_progress.h"

namespace fm {
namespace {

// Batches on their way from the reader to the screen. A batch is handed on when
// it is full, or before the reader fetches more of the log, so that a long
// stretch without calls holds up nothing already read. The text in flight is
// bounded, so that a log of very long lines costs no more memory than its share.
constexpr std::size_t kBatches = 8;
constexpr std::size_t kCallsPerBatch = 256;
constexpr std::size_t kTextPerBatch = std::size_t{128} << 10;
constexpr std::size_t kTextInFlight = std::size_t{2} << 20;
constexpr std::size_t kCacheLine = 64;

// The padding is wanted: what each thread writes sits on cache lines of its own.
class WholeLogWalk {  // NOLINT(clang-analyzer-optin.performance.Padding)
 public:
  WholeLogWalk(Console& console, ReverseLineReader& log, LeaderboardHold& hold, float mnp_factor)
      : console_(console), log_(log), hold_(hold), mnp_factor_(mnp_factor) {}

  Status run(const std::string& log_path);

 private:
  struct alignas(kCacheLine) Slot {
    CallBatch batch;
  };
  CallBatch& batch(std::uint64_t number) { return slots_[number % kBatches].batch; }

  void read_calls();
  Status hand_on_batch();
  void publish_batch();
  bool room_for_batch();
  Status merge_calls();
  Status merge_batch(CallBatch& calls);
  void show_calls();
  void show_batch(const CallBatch& calls);
  Status fail(const SysError& error);
  void stop_other_stages();

  Console& console_;
  ReverseLineReader& log_;
  LeaderboardHold& hold_;
  float mnp_factor_;
  std::array<Slot, kBatches> slots_;
  StageProgress read_;
  StageProgress merged_;
  StageProgress shown_;
  alignas(kCacheLine) std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> text_in_flight_{0};
  // Each thread's own: the batch the reader fills, and the calls copied out for
  // merging and showing.
  std::uint64_t filling_ = 0;
  Call merging_;
  std::vector<std::string_view> merging_lines_;
  Call showing_;
  std::vector<std::string_view> showing_lines_;
};

Status WholeLogWalk::run(const std::string& log_path) {
  std::thread reader;
  std::thread shower;
  try {
    reader = std::thread([this] { read_calls(); });
    shower = std::thread([this] { show_calls(); });
  } catch (const std::system_error& error) {
    stop_other_stages();
    if (reader.joinable()) {
      reader.join();
    }
    return SysError{log_path, error.code().message()};
  }
  Status merged = merge_calls();
  reader.join();
  shower.join();
  if (!merged) {
    return merged;
  }
  return log_.close();
}

// The reader thread: call blocks read and parsed into batches, newest first.
void WholeLogWalk::read_calls() {
  log_.start_read_ahead();
  log_.before_each_fetch([this] { return hand_on_batch(); });
  CallBlockBuilder builder;
  Call call;
  bool reading = room_for_batch();
  while (reading && log_.read_position() > 0) {
    if (Status read = read_call_block(log_, builder); !read) {
      if (!stopping_) {
        batch(filling_).read_error = read.error();
        publish_batch();
      }
      reading = false;
      break;
    }
    if (!parse_call(builder.finish_block(), call)) {
      continue;
    }
    CallBatch& calls = batch(filling_);
    calls.add(call);
    release_if_large(call);
    if (calls.size() >= kCallsPerBatch || calls.text_bytes() >= kTextPerBatch) {
      reading = hand_on_batch().ok();
    }
  }
  if (reading) {
    static_cast<void>(hand_on_batch());
  }
  log_.before_each_fetch(nullptr);
  read_.finish();
}

// Hands the batch being filled on, if it holds a call, and waits for room for the
// next; an error when the walk is stopping, which ends the read.
Status WholeLogWalk::hand_on_batch() {
  if (batch(filling_).size() > 0) {
    publish_batch();
  }
  return room_for_batch() ? ok_status() : Status(SysError{});
}

void WholeLogWalk::publish_batch() {
  text_in_flight_ += batch(filling_).text_bytes();
  read_.advance_to(++filling_);
}

bool WholeLogWalk::room_for_batch() {
  for (;;) {
    if (stopping_) {
      return false;
    }
    const std::uint64_t shown = shown_.done();
    if (filling_ - shown >= kBatches) {
      shown_.wait_for(filling_ - kBatches / 2);
    } else if (filling_ > shown && text_in_flight_ >= kTextInFlight) {
      shown_.wait_for(shown + 1);
    } else {
      batch(filling_).clear();
      return true;
    }
  }
}

// The caller's thread: each call merged into the leaderboard held for it.
Status WholeLogWalk::merge_calls() {
  std::uint64_t count = 0;
  for (;;) {
    if (count == read_.done()) {
      if (read_.finished_at(count)) {
        break;
      }
      // The other nodes are not kept waiting while the log is read.
      if (!read_.wait_for(count + 1, hold_.ends_by())) {
        if (Status ended = hold_.end(); !ended) {
          return fail(ended.error());
        }
      }
      continue;
    }
    CallBatch& calls = batch(count);
    Status merged = merge_batch(calls);
    merged_.advance_to(++count);
    if (!merged) {
      return fail(merged.error());
    }
    if (calls.read_error) {
      return fail(*calls.read_error);
    }
  }
  Status ended = hold_.end();
  stop_other_stages();
  return ended;
}

// A call that could not be merged is still reported, as far as it got.
Status WholeLogWalk::merge_batch(CallBatch& calls) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    calls.calls_to_show = i + 1;
    Result<LeaderboardSession*> session = hold_.session();
    if (!session) {
      return session.error();
    }
    calls.get_caller(i, merging_);
    calls.get_download_lines(i, merging_lines_);
    merge_downloads((*session)->table_to_merge(SpeedClass::for_speed_text(merging_.speed_text)),
                    merging_, merging_lines_, mnp_factor_);
    calls.calls_merged = i + 1;
    if (Status ended = hold_.end_if_past_limit(); !ended) {
      return ended;
    }
  }
  return ok_status();
}

// What the calls before the failure merged still reaches the file, as it would
// have block by block.
Status WholeLogWalk::fail(const SysError& error) {
  static_cast<void>(hold_.end());
  stop_other_stages();
  return error;
}

void WholeLogWalk::stop_other_stages() {
  stopping_ = true;
  merged_.finish();
  shown_.finish();
}

// The shower thread: reports in the order the calls were read.
void WholeLogWalk::show_calls() {
  std::uint64_t count = 0;
  for (;;) {
    if (count == merged_.done()) {
      if (merged_.finished_at(count)) {
        break;
      }
      console_.flush();
      merged_.wait_for(count + 1);
      continue;
    }
    CallBatch& calls = batch(count);
    show_batch(calls);
    text_in_flight_ -= calls.text_bytes();
    // The last to use the batch: its storage need not wait for the ring to come round.
    calls.release_if_large();
    shown_.advance_to(++count);
  }
}

void WholeLogWalk::show_batch(const CallBatch& calls) {
  for (std::size_t i = 0; i < calls.calls_to_show; ++i) {
    calls.get_caller(i, showing_);
    calls.get_download_lines(i, showing_lines_);
    print_call_report(console_, showing_, showing_lines_, RecorderMode::kWholeLog);
    if (i < calls.calls_merged) {
      print_merged_list(console_, showing_lines_);
    }
  }
}

}  // namespace

Status walk_whole_log(Console& console, ReverseLineReader& log, const std::string& log_path,
                      LeaderboardHold& hold, float mnp_factor) {
  WholeLogWalk walk(console, log, hold, mnp_factor);
  return walk.run(log_path);
}

}  // namespace fm
