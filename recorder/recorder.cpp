#include "recorder.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bbs/banner.h"
#include "bbs/call_block.h"
#include "bbs/config.h"
#include "bbs/file_name.h"
#include "bbs/reverse_line_reader.h"
#include "call.h"
#include "leaderboard.h"
#include "leaderboard_merge.h"
#include "log_blocks.h"
#include "run/run_context.h"

namespace fm {
namespace {

constexpr char kLineFeed = '\n';
// A call's download lines that take more storage than this give it back once the
// call is merged: the call and the block being read trade their download lines, so
// a call of very long lines would otherwise keep its memory for the rest of the walk.
constexpr std::size_t kDownloadStorageKept = std::size_t{256} << 10;

void release_if_large(std::vector<std::string>& downloads) {
  std::size_t bytes = 0;
  for (const std::string& download : downloads) {
    bytes += download.capacity();
  }
  if (bytes > kDownloadStorageKept) {
    std::vector<std::string>().swap(downloads);
  }
}

// The complete blocks of the stretch from from on, read a piece of the log at a
// time: a piece's newest block may go on past it, and so does the stretch's last
// block until it is complete. A piece that holds no complete block is read again
// twice as long.
Result<std::vector<LogBlock>> complete_blocks(const LogTake& take, std::uint64_t from,
                                              const SpeedClasses& classes) {
  for (std::uint64_t piece = kLargestLogBlockSize;; piece *= 2) {
    const bool to_end = take.end - from <= piece;
    const std::uint64_t piece_end = to_end ? take.end : from + piece;
    std::vector<LogBlock> blocks = TRY(read_blocks(take.log_path, from, piece_end, classes));
    if (!blocks.empty() && !(to_end && take.last_block_complete)) {
      blocks.pop_back();
    }
    if (!blocks.empty() || to_end) {
      return blocks;
    }
  }
}

std::string activity_log_path(const RunContext& context) {
  return context.home + activity_log_name(context.node);
}

// Walks the activity log and merges the callers' downloads into the leaderboard.
// Whole-log mode takes the call blocks one after another as after-call mode takes
// the newest, in the same hold of the leaderboard while the hold limit allows; the
// hold ends before the run waits for the disk or for whoever reads its output, so
// the recorders of other nodes are never kept waiting for either.
class Recorder {
 public:
  Recorder(Console& console, RecorderContext context, const Options& options, std::string log_path,
           Leaderboard::Clock::duration hold_limit, LockWait lock_wait)
      : console_(console),
        context_(std::move(context)),
        mnp_factor_(options.mnp_factor),
        classes_(options.speed_classes),
        log_path_(std::move(log_path)),
        leaderboard_(context_.home, hold_limit) {
    leaderboard_.set_lock_wait(std::move(lock_wait));
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  Status run();
  const RecordedCalls& recorded() const { return recorded_; }
  // The stretch of the log a watch hands over, up to its time; with a stop, the
  // blocks are only passed over.
  Result<TakenCalls> take(const LogTake& take, const Stop* stop);

 private:
  Status after_call(ReverseLineReader& log);
  Status whole_log(ReverseLineReader& log);
  // Reports a caller's block and merges it; a block that is no caller's is passed over.
  Status merge_block(CallBlock& block);
  // Reports the call and merges it; how many of its class's entries are its own.
  Result<std::size_t> report_and_merge(const Call& call);
  void note_recorded(const Call& call, std::size_t entered);
  Status take_stretch(const LogTake& take, const Stop* stop, TakenCalls& taken);
  Status merge_taken(const Call& call, std::size_t calls_listed, TakenCalls& taken);
  // The console's bytes written once they are due, the hold ended first.
  Status write_console_when_due();

  Console& console_;
  RecorderContext context_;
  float mnp_factor_;
  SpeedClasses classes_;
  std::string log_path_;
  Leaderboard leaderboard_;
  CallBlockBuilder block_builder_;
  Call call_;
  NumberTexts number_texts_;
  RecordedCalls recorded_;
};

Status Recorder::run() {
  ReverseLineReader log = TRY(ReverseLineReader::open(log_path_));
  log.before_each_fetch([this] { return leaderboard_.end(); });
  // The console reaches its device only where the run lets it, with no hold.
  console_.defer_device_writes(true);
  const Status walked =
      context_.mode == RecorderMode::kAfterCall ? after_call(log) : whole_log(log);
  Status ended = leaderboard_.end();
  console_.flush();
  console_.defer_device_writes(false);
  TRY(walked);
  return ended;
}

Status Recorder::after_call(ReverseLineReader& log) {
  TRY(read_call_block(log, block_builder_));
  TRY(log.close());
  console_.write(std::string(1, kLineFeed));
  console_.end_line();
  console_.set_colour(palette::kYellow, palette::kBlack);
  TRY(merge_block(block_builder_.finish_block()));
  return leaderboard_.end();
}

Status Recorder::whole_log(ReverseLineReader& log) {
  while (log.read_position() > 0) {
    TRY(read_call_block(log, block_builder_));
    TRY(merge_block(block_builder_.finish_block()));
    TRY(leaderboard_.end_if_past_limit());
    TRY(write_console_when_due());
  }
  TRY(leaderboard_.end());
  return log.close();
}

// A call whose merge fails is still reported; its list is not printed over.
Status Recorder::merge_block(CallBlock& block) {
  if (!parse_call(block, call_, classes_, number_texts_)) {
    return ok_status();
  }
  const std::size_t entered = TRY(report_and_merge(call_));
  note_recorded(call_, entered);
  release_if_large(call_.downloads);
  return ok_status();
}

Result<std::size_t> Recorder::report_and_merge(const Call& call) {
  print_call_report(console_, call, context_.mode, number_texts_);
  return leaderboard_.merge(console_, call, mnp_factor_);
}

// The walk goes newest first, so the first call taken is the newest.
void Recorder::note_recorded(const Call& call, std::size_t entered) {
  if (recorded_.calls++ == 0) {
    recorded_.newest_caller = call.caller_name;
  }
  recorded_.downloads += call.downloads.size();
  recorded_.entered += entered;
}

// The stretch a piece at a time: the complete blocks of a piece of the log read,
// then merged oldest first in holds that end by the hold limit, the last hold
// ended before the next piece is read, so that no other node waits for the disk.
Result<TakenCalls> Recorder::take(const LogTake& take, const Stop* stop) {
  TakenCalls taken;
  taken.taken_to = take.from;
  // The console reaches its device only where the take lets it, with no hold.
  console_.defer_device_writes(true);
  const Status walked = take_stretch(take, stop, taken);
  const Status ended = leaderboard_.end();
  console_.flush();
  console_.defer_device_writes(false);
  TRY(walked);
  TRY(ended);
  taken.leaderboard_changed = leaderboard_.replaced_file();
  return taken;
}

Status Recorder::take_stretch(const LogTake& take, const Stop* stop, TakenCalls& taken) {
  bool passed_over = false;
  while (taken.taken_to < take.end) {
    const std::vector<LogBlock> blocks = TRY(complete_blocks(take, taken.taken_to, classes_));
    if (blocks.empty()) {
      break;
    }
    for (const LogBlock& block : blocks) {
      if (block.call && stop != nullptr) {
        passed_over = true;
      } else if (block.call) {
        TRY(merge_taken(*block.call, take.calls_listed, taken));
        TRY(leaderboard_.end_if_past_limit());
        TRY(write_console_when_due());
      }
      taken.taken_to = block.end;
    }
    TRY(leaderboard_.end());
    if (Leaderboard::Clock::now() >= take.until) {
      taken.more = taken.taken_to < take.end;
      break;
    }
  }
  if (passed_over) {
    taken.stop = *stop;
  }
  return ok_status();
}

Status Recorder::merge_taken(const Call& call, std::size_t calls_listed, TakenCalls& taken) {
  const std::size_t entered = TRY(report_and_merge(call));
  RecordedCalls& recorded = taken.recorded;
  ++recorded.calls;
  recorded.downloads += call.downloads.size();
  recorded.entered += entered;
  recorded.newest_caller = call.caller_name;
  if (taken.listed.size() < calls_listed) {
    taken.listed.push_back(TakenCall{call.caller_name, call.downloads.size(), entered});
  }
  return ok_status();
}

Status Recorder::write_console_when_due() {
  if (console_.device_write_due()) {
    TRY(leaderboard_.end());
    console_.flush();
  }
  return ok_status();
}

struct RecorderSetup {
  RecorderContext context;
  Options options;
  std::string log_path;  // as the file's name stands on disk
};

// The run context and the configuration, up to the point where the log is looked for.
Outcome<RecorderSetup> prepare_run(Console& console, const RecorderInput& input) {
  std::optional<RecorderContext> context =
      resolve_recorder_context(input.command_tail, input.environment);
  if (!context) {
    return node_not_set_stop();
  }
  const Options options =
      TRY(read_config_deleting_empty(context->home, recorder_config_missing_stop(context->home)));
  console.end_line();
  return RecorderSetup{std::move(*context), options, ""};
}

// Up to the point where the log is walked.
Outcome<RecorderSetup> prepare(Console& console, const RecorderInput& input) {
  RecorderSetup setup = TRY(prepare_run(console, input));
  if (!setup.context.node_names_log) {
    return activity_log_missing_stop(setup.context.node);
  }
  setup.log_path = TRY(resolve_path(activity_log_path(setup.context)));
  TRY(require_present_deleting_empty(setup.log_path,
                                     activity_log_missing_stop(setup.context.node)));
  return setup;
}

}  // namespace

Outcome<RecordedCalls> record_calls(Console& console, const RecorderInput& input,
                                    std::chrono::steady_clock::duration hold_limit) {
  RecorderSetup setup = TRY(prepare(console, input));
  Recorder recorder(console, std::move(setup.context), setup.options, std::move(setup.log_path),
                    hold_limit, LockWait{});
  TRY(recorder.run());
  return recorder.recorded();
}

Outcome<TakenCalls> take_calls(Console& console, const LogTake& take, const LockWait& lock_wait) {
  RecorderContext context{take.run, RecorderMode::kAfterCall, true};
  Outcome<Options> options =
      read_config_deleting_empty(context.home, recorder_config_missing_stop(context.home));
  if (options.failed()) {
    return options.error();
  }
  console.end_line();
  // Without a configuration the blocks are only passed over, as FASTMOVE would stop.
  const Options in_force = options.stopped() ? Options{} : *options;
  const WatchedLockWait watched(lock_wait);
  Recorder recorder(console, std::move(context), in_force, take.log_path, kLeaderboardHoldLimit,
                    watched.wait());
  Result<TakenCalls> taken = recorder.take(take, options.stopped() ? &options.stop() : nullptr);
  if (!taken) {
    if (watched.stopped()) {
      return lock_wait_stopped();
    }
    return taken.error();
  }
  return std::move(*taken);
}

RunFailures run_recorder(Console& console, const RecorderInput& input,
                         std::chrono::steady_clock::duration hold_limit) {
  Outcome<RecordedCalls> recorded = record_calls(console, input, hold_limit);
  if (recorded.failed()) {
    return {recorded.error()};
  }
  if (recorded.stopped()) {
    show_stop(console, recorded.stop());
  }
  show_recorder_closing_banner(console);
  return {};
}

}  // namespace fm
