#include "recorder_driver.h"

#include <optional>
#include <utility>

#include "call.h"
#include "call_block.h"
#include "config.h"
#include "leaderboard_hold.h"
#include "leaderboard_update.h"
#include "reverse_line_reader.h"
#include "run_context.h"
#include "whole_log_walk.h"

namespace fm {
namespace {

constexpr char kLineFeed = '\n';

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
    console_.flush();
    return walked;
  }

 private:
  Status after_call(ReverseLineReader& log);
  Status process_block(CallBlock& block);

  Console& console_;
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
  if (Status closed = log.close(); !closed) {
    return closed;
  }
  console_.write(std::string(1, kLineFeed));
  console_.end_line();
  console_.set_colour(palette::kYellow, palette::kBlack);
  if (Status processed = process_block(block_builder_.finish_block()); !processed) {
    return processed;
  }
  Status ended = hold_.end();
  console_.flush();
  return ended;
}

Status Recorder::process_block(CallBlock& block) {
  if (!parse_call(block, call_)) {
    return ok_status();
  }
  print_call_report(console_, call_, context_.mode);
  Result<LeaderboardSession*> session = hold_.session();
  if (!session) {
    return session.error();
  }
  WorkTable& table = (*session)->table_to_merge(SpeedClass::for_speed_text(call_.speed_text));
  merge_call(console_, table, call_, mnp_factor_);
  return ok_status();
}

// The file is there; when it is not, its stop has been shown.
Result<bool> present_or_stopped(Console& console, const std::string& path, const Stop& stop) {
  Result<bool> present = probe(path);
  if (present && !*present) {
    show_stop(console, stop);
  }
  return present;
}

struct RecorderSetup {
  RunContext context;
  float mnp_factor = 0;
};

using Prepared = Result<std::optional<RecorderSetup>>;

// The MNP factor from the configuration file; nullopt when the file is missing.
Result<std::optional<float>> configured_mnp_factor(Console& console, const std::string& home) {
  const std::string path = config_path(home);
  Result<bool> present = present_or_stopped(console, path, recorder_config_missing_stop(home));
  if (!present) {
    return present.error();
  }
  if (!*present) {
    return std::optional<float>();
  }
  Result<Options> options = read_config(path);
  if (!options) {
    return options.error();
  }
  return std::optional<float>(options->mnp_factor);
}

// Up to the point where the log is walked; nullopt when a stop has ended the run.
Prepared prepare(Console& console, const RecorderInput& input) {
  const std::optional<RecorderSetup> stopped;
  std::optional<RunContext> context =
      resolve_recorder_context(input.command_tail, input.wcnodeid, input.homepath);
  if (!context) {
    show_stop(console, node_not_set_stop());
    return stopped;
  }
  Result<std::optional<float>> mnp_factor = configured_mnp_factor(console, context->home);
  if (!mnp_factor || !mnp_factor->has_value()) {
    return mnp_factor ? Prepared(stopped) : Prepared(mnp_factor.error());
  }
  console.end_line();
  Result<bool> log_present = present_or_stopped(console, activity_log_path(*context),
                                                activity_log_missing_stop(context->node));
  if (!log_present || !*log_present) {
    return log_present ? Prepared(stopped) : Prepared(log_present.error());
  }
  return std::optional<RecorderSetup>(RecorderSetup{std::move(*context), **mnp_factor});
}

}  // namespace

Status run_recorder(Console& console, const RecorderInput& input,
                    std::chrono::steady_clock::duration hold_limit) {
  Result<std::optional<RecorderSetup>> setup = prepare(console, input);
  if (!setup) {
    return setup.error();
  }
  if (setup->has_value()) {
    Recorder recorder(console, std::move((*setup)->context), (*setup)->mnp_factor, hold_limit);
    if (Status done = recorder.run(); !done) {
      return done;
    }
  }
  show_recorder_closing_banner(console);
  return ok_status();
}

}  // namespace fm
