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
  // log_end: where the log is taken to end, when not at its end on disk.
  Recorder(Console& console, RecorderContext context, const Options& options, std::string log_path,
           std::optional<std::uint64_t> log_end, Leaderboard::Clock::duration hold_limit,
           LockWait lock_wait)
      : console_(console),
        context_(std::move(context)),
        mnp_factor_(options.mnp_factor),
        classes_(options.speed_classes),
        log_path_(std::move(log_path)),
        log_end_(log_end),
        leaderboard_(context_.home, hold_limit) {
    leaderboard_.set_lock_wait(std::move(lock_wait));
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  Status run();
  const RecordedCalls& recorded() const { return recorded_; }

 private:
  Status after_call(ReverseLineReader& log);
  Status whole_log(ReverseLineReader& log);
  // Reports a caller's block and merges it; a block that is no caller's is passed over.
  Status merge_block(CallBlock& block);
  void note_recorded(std::size_t entered);
  void end_hold_before_output();
  Status output_status() const;

  Console& console_;
  RecorderContext context_;
  float mnp_factor_;
  SpeedClasses classes_;
  std::string log_path_;
  std::optional<std::uint64_t> log_end_;
  Leaderboard leaderboard_;
  CallBlockBuilder block_builder_;
  Call call_;
  // Why the hold could not be ended before the console wrote: the run's error,
  // taken up by the step that was writing.
  std::optional<SysError> output_failure_;
  RecordedCalls recorded_;
};

Status Recorder::run() {
  ReverseLineReader log = TRY(log_end_ ? ReverseLineReader::open(log_path_, *log_end_)
                                       : ReverseLineReader::open(log_path_));
  log.before_each_fetch([this] { return leaderboard_.end(); });
  console_.before_device_write([this] { end_hold_before_output(); });
  const Status walked =
      context_.mode == RecorderMode::kAfterCall ? after_call(log) : whole_log(log);
  console_.flush();
  console_.before_device_write(nullptr);
  TRY(walked);
  return output_status();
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
  }
  TRY(leaderboard_.end());
  return log.close();
}

// A call whose merge fails is still reported; its list is not printed over.
Status Recorder::merge_block(CallBlock& block) {
  if (!parse_call(block, call_, classes_)) {
    return ok_status();
  }
  print_call_report(console_, call_, context_.mode);
  TRY(output_status());
  const std::size_t entered = TRY(leaderboard_.merge(console_, call_, mnp_factor_));
  note_recorded(entered);
  release_if_large(call_.downloads);
  return output_status();
}

// The walk goes newest first, so the first call taken is the newest.
void Recorder::note_recorded(std::size_t entered) {
  if (recorded_.calls++ == 0) {
    recorded_.newest_caller = call_.caller_name;
  }
  recorded_.downloads += call_.downloads.size();
  recorded_.entered += entered;
}

void Recorder::end_hold_before_output() {
  Status ended = leaderboard_.end();
  if (!ended && !output_failure_) {
    output_failure_ = ended.error();
  }
}

Status Recorder::output_status() const {
  if (output_failure_) {
    return *output_failure_;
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
      resolve_recorder_context(input.command_tail, input.wcnodeid, input.homepath);
  if (!context) {
    return node_not_set_stop();
  }
  const Options options =
      TRY(configured_options(context->home, recorder_config_missing_stop(context->home)));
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
  TRY(require_present(setup.log_path, activity_log_missing_stop(setup.context.node)));
  return setup;
}

}  // namespace

Outcome<RecordedCalls> record_calls(Console& console, const RecorderInput& input,
                                    std::chrono::steady_clock::duration hold_limit) {
  RecorderSetup setup = TRY(prepare(console, input));
  Recorder recorder(console, std::move(setup.context), setup.options, std::move(setup.log_path),
                    std::nullopt, hold_limit, LockWait{});
  TRY(recorder.run());
  return recorder.recorded();
}

Outcome<RecordedCalls> record_call_ending_at(Console& console, const RecorderInput& input,
                                             const std::string& log_path, std::uint64_t end,
                                             const LockWait& lock_wait) {
  RecorderSetup setup = TRY(prepare_run(console, input));
  setup.context.mode = RecorderMode::kAfterCall;
  Recorder recorder(console, std::move(setup.context), setup.options, log_path, end,
                    kLeaderboardHoldLimit, lock_wait);
  TRY(recorder.run());
  return recorder.recorded();
}

Status run_recorder(Console& console, const RecorderInput& input,
                    std::chrono::steady_clock::duration hold_limit) {
  Outcome<RecordedCalls> recorded = record_calls(console, input, hold_limit);
  if (const SysError* error = recorded.error()) {
    return *error;
  }
  if (const Stop* stop = recorded.stop()) {
    show_stop(console, *stop);
  }
  show_recorder_closing_banner(console);
  return ok_status();
}

}  // namespace fm
