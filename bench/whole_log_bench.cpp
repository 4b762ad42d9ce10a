// Whole-log mode in process over a log of 20,000 calls, a fresh leaderboard each
// time, on a console that keeps only its screen. The argument is how long the
// leaderboard may stay locked and in memory across call blocks: 0 opens, probes,
// reads and writes it for every block.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "console/console.h"
#include "generated_log.h"
#include "recorder.h"

namespace {

constexpr int kCalls = 20000;

const fm::bench::GeneratedLog& shared_log() {
  static const fm::bench::GeneratedLog log({"--calls", std::to_string(kCalls)});
  return log;
}

void BM_WholeLog(benchmark::State& state) {
  const fm::bench::GeneratedLog& log = shared_log();
  const fm::RecorderInput input{"1", {"", log.home()}};
  const std::chrono::milliseconds hold_limit(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(log.home() + "FASTMOVE.DAT");
    fm::Console console;
    state.ResumeTiming();
    if (!fm::run_recorder(console, input, hold_limit).empty()) {
      state.SkipWithError("the recorder failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.size()));
}
BENCHMARK(BM_WholeLog)->Arg(0)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
