#include "recorder_driver.h"

#include <optional>
#include <utility>

#include "call.h"
#include "call_block.h"
#include "config.h"
#include "leaderboard_session.h"
#include "leaderboard_update.h"
#include "lock.h"
#include "reverse_line_reader.h"
#include "run_context.h"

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
        hold_limit_(hold_limit) {}
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  Status run() {
    Result<ReverseLineReader> log = ReverseLineReader::open(activity_log_path(context_));
    if (!log) {
      return log.error();
    }
    return context_.mode == RecorderMode::kAfterCall ? after_call(*log) : whole_log(*log);
  }

 private:
  Status after_call(ReverseLineReader& log);
  Status whole_log(ReverseLineReader& log);
  Status next_block_of_whole_log(ReverseLineReader& log);
  Status end_hold_past_limit();
  Status process_block(CallBlock& block);
  Result<LeaderboardSession*> leaderboard_session();
  Status end_leaderboard_session();

  Console& console_;
  RunContext context_;
  float mnp_factor_;
  std::chrono::steady_clock::duration hold_limit_;
  // Opened once: closing any descriptor of it could drop a process's record lock.
  std::optional<LockFile> lock_;
  std::optional<LeaderboardSession> session_;
  // Kept from block to block for their storage.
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
  Status ended = end_leaderboard_session();
  console_.flush();
  return ended;
}

Status Recorder::whole_log(ReverseLineReader& log) {
  // A block may span a long stretch of the log; the hold must not last through it.
  log.before_each_fetch([this] { return end_hold_past_limit(); });
  while (log.read_position() > 0) {
    if (Status done = next_block_of_whole_log(log); !done) {
      // What the blocks before the failure merged still reaches the file, as it
      // would have block by block.
      static_cast<void>(end_leaderboard_session());
      return done;
    }
  }
  if (Status ended = end_leaderboard_session(); !ended) {
    return ended;
  }
  Status closed = log.close();
  console_.flush();
  return closed;
}

// Consecutive blocks share one hold of the leaderboard until the hold limit is
// reached. The console is flushed between holds, not during one, so that a slow
// reader of standard output does not keep the other nodes waiting longer.
Status Recorder::next_block_of_whole_log(ReverseLineReader& log) {
  if (Status read = read_call_block(log, block_builder_); !read) {
    return read;
  }
  if (Status processed = process_block(block_builder_.finish_block()); !processed) {
    return processed;
  }
  if (Status ended = end_hold_past_limit(); !ended) {
    return ended;
  }
  if (!session_) {
    console_.flush();
  }
  return ok_status();
}

Status Recorder::end_hold_past_limit() {
  if (session_ && session_->held_for() >= hold_limit_) {
    return end_leaderboard_session();
  }
  return ok_status();
}

Status Recorder::process_block(CallBlock& block) {
  if (!parse_call(block, call_)) {
    return ok_status();
  }
  print_call_report(console_, call_, context_.mode);
  Result<LeaderboardSession*> session = leaderboard_session();
  if (!session) {
    return session.error();
  }
  WorkTable& table = (*session)->table_to_merge(SpeedClass::for_speed_text(call_.speed_text));
  merge_call(console_, table, call_, mnp_factor_);
  return ok_status();
}

Result<LeaderboardSession*> Recorder::leaderboard_session() {
  if (!lock_) {
    Result<LockFile> lock = LockFile::open(context_.home);
    if (!lock) {
      return lock.error();
    }
    lock_.emplace(std::move(lock).value());
  }
  if (!session_) {
    Result<LeaderboardSession> session = LeaderboardSession::begin(*lock_, context_.home);
    if (!session) {
      return session.error();
    }
    session_.emplace(std::move(session).value());
  }
  return &*session_;
}

Status Recorder::end_leaderboard_session() {
  if (!session_) {
    return ok_status();
  }
  Status ended = session_->end();
  session_.reset();
  return ended;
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
