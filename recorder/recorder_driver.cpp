/*
 * Takes one recorder run from its input to the closing banner. Preparation yields either a setup
 * or a stop; with a setup, a Recorder opens the log and merges its calls into the leaderboard,
 * handling a single block itself in after-call mode and leaving the whole log to walk_whole_log.
 * Both ways work through the same hold. A stop is shown and still ends in the banner and success,
 * while an error returns before the banner.
 */
#include "recorder_driver.h"

#include <optional>
#include <utility>

#include "banner.h"
#include "call.h"
#include "call_block.h"
#include "config.h"
#include "directory.h"
#include "leaderboard_hold.h"
#include "leaderboard_update.h"
#include "reverse_line_reader.h"
#include "run_context.h"
#include "whole_log_walk.h"

namespace fm {
namespace {

constexpr char kLineFeed = '\n';

// No separator is added between the two parts, so a home that names a directory must already end
// in one. Node "3" gives home followed by "Activity.3".
std::string activity_log_path(const RunContext& context) {
  return context.home + "Activity." + context.node;
}

// Walks the activity log and merges the callers' downloads into the leaderboard.
class Recorder {
 public:
  Recorder(Console& console, RunContext context, float mnp_factor,
           std::chrono::steady_clock::duration hold_limit)
      : console_(console),
        context_(std::move(context)),
        mnp_factor_(mnp_factor),
        hold_(context_.home, hold_limit) {}
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  Status run() {
    const std::string path = activity_log_path(context_);
    Result<ReverseLineReader> log = ReverseLineReader::open(path);
    if (!log) {
      return log.error();
    }
    if (context_.mode == RecorderMode::kAfterCall) {
      return after_call(*log);
    }
    Status walked = walk_whole_log(console_, *log, path, hold_, mnp_factor_);
    // Flushed before the status is returned, so what the walk printed goes out even when it
    // failed.
    console_.flush();
    return walked;
  }

 private:
  Status after_call(ReverseLineReader& log);
  Status process_block(CallBlock& block);

  Console& console_;
  // Must stay declared before hold_, whose initialiser reads context_.home; the constructor's own
  // parameter has been moved from by then.
  RunContext context_;
  float mnp_factor_;
  LeaderboardHold hold_;
  CallBlockBuilder block_builder_;
  Call call_;
};

Status Recorder::after_call(ReverseLineReader& log) {
  if (Status read = read_call_block(log, block_builder_); !read) {
    return read;
  }
  // One block is all this mode needs, so the log is closed before anything is printed or merged,
  // and a failed close leaves the leaderboard unmerged.
  if (Status closed = log.close(); !closed) {
    return closed;
  }
  console_.write(std::string(1, kLineFeed));
  console_.end_line();
  console_.set_colour(palette::kYellow, palette::kBlack);
  if (Status processed = process_block(block_builder_.finish_block()); !processed) {
    return processed;
  }
  // The hold ends ahead of the flush, which runs even if ending it failed; that failure is still
  // what the caller gets.
  Status ended = hold_.end();
  console_.flush();
  return ended;
}

// A block that parse_call rejects counts as success and asks for no session. The report is printed
// first, so it stands even if the session cannot be had.
Status Recorder::process_block(CallBlock& block) {
  if (!parse_call(block, call_)) {
    return ok_status();
  }
  print_call_report(console_, call_, context_.mode);
  Result<LeaderboardSession*> session = hold_.session();
  if (!session) {
    return session.error();
  }
  // The call's speed text decides which of the session's tables takes its downloads.
  WorkTable& table = (*session)->table_to_merge(SpeedClass::for_speed_text(call_.speed_text));
  merge_call(console_, table, call_, mnp_factor_);
  return ok_status();
}

struct RecorderSetup {
  RunContext context;
  float mnp_factor = 0;
};

// Up to the point where the log is walked.
Step<RecorderSetup> prepare(Console& console, const RecorderInput& input) {
  std::optional<RunContext> context =
      resolve_recorder_context(input.command_tail, input.wcnodeid, input.homepath);
  if (!context) {
    return node_not_set_stop();
  }
  const Options options =
      TRY(configured_options(context->home, recorder_config_missing_stop(context->home)));
  console.end_line();
  // A node text that would lead out of the home directory names no activity log.
  if (has_path_separator(recorder_node_text(input.command_tail, input.wcnodeid))) {
    return activity_log_missing_stop(context->node);
  }
  // Comes after the separator check, so a path built from such a node text is never probed.
  TRY(require_present(activity_log_path(*context), activity_log_missing_stop(context->node)));
  return RecorderSetup{std::move(*context), options.mnp_factor};
}

}  // namespace

Status run_recorder(Console& console, const RecorderInput& input,
                    std::chrono::steady_clock::duration hold_limit) {
  Step<RecorderSetup> setup = prepare(console, input);
  if (const SysError* error = setup.error()) {
    return *error;
  }
  if (const Stop* stop = setup.stop()) {
    show_stop(console, *stop);
  } else {
    // Lives only in this branch, so the recorder and its hold are gone before the banner is shown.
    Recorder recorder(console, std::move(setup->context), setup->mnp_factor, hold_limit);
    TRY(recorder.run());
  }
  show_recorder_closing_banner(console);
  return ok_status();
}

}  // namespace fm
