// The reverse line reader over a generated log: every line from the end to the
// start, as whole-log mode reads it, in bytes of log per second.

#include <benchmark/benchmark.h>

#include "bbs/call_block.h"
#include "bbs/reverse_line_reader.h"
#include "generated_log.h"

namespace {

const fm::bench::GeneratedLog& shared_log() {
  static const fm::bench::GeneratedLog log({"--size", "32M"});
  return log;
}

void BM_ReverseReaderWholeLog(benchmark::State& state) {
  const fm::bench::GeneratedLog& log = shared_log();
  std::uint64_t lines = 0;
  for (auto _ : state) {
    fm::Result<fm::ReverseLineReader> reader = fm::ReverseLineReader::open(log.path());
    if (!reader) {
      state.SkipWithError("cannot open the generated log");
      return;
    }
    while (reader->read_position() > 0) {
      fm::Result<std::string_view> line = reader->read_previous_line();
      benchmark::DoNotOptimize(line);
      ++lines;
    }
    benchmark::DoNotOptimize(reader->close());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(log.size() * state.iterations()));
  state.counters["lines"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReverseReaderWholeLog)->Unit(benchmark::kMillisecond);

// After-call mode: the newest call block of a large log, the only part it reads.
void BM_ReverseReaderNewestBlock(benchmark::State& state) {
  const fm::bench::GeneratedLog& log = shared_log();
  for (auto _ : state) {
    fm::Result<fm::ReverseLineReader> reader = fm::ReverseLineReader::open(log.path());
    if (!reader) {
      state.SkipWithError("cannot open the generated log");
      return;
    }
    fm::Result<fm::CallBlock> block = fm::read_call_block(*reader);
    benchmark::DoNotOptimize(block);
    benchmark::DoNotOptimize(reader->close());
  }
}
BENCHMARK(BM_ReverseReaderNewestBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
