// One call block from its lines to the call the report and the merge work on:
// gathering the lines as the reverse reader hands them over, then parsing the call.

#include <benchmark/benchmark.h>

#include "bbs/call_block.h"
#include "call.h"
#include "sample_call.h"

namespace {

fm::CallBlock gathered_block(const std::vector<std::string>& lines) {
  fm::CallBlockBuilder builder;
  for (const std::string& line : lines) {
    builder.add(line);
  }
  return std::move(builder).finish();
}

void BM_GatherCallBlock(benchmark::State& state) {
  const auto lines = fm::bench::sample_call_lines(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(gathered_block(lines));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_GatherCallBlock)->Arg(0)->Arg(3)->Arg(12);

void BM_ParseCall(benchmark::State& state) {
  const fm::CallBlock block =
      gathered_block(fm::bench::sample_call_lines(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    std::optional<fm::Call> call = fm::parse_call(block, fm::SpeedClasses());
    if (!call) {
      state.SkipWithError("the sample block is no caller's block");
      return;
    }
    benchmark::DoNotOptimize(call);
  }
}
BENCHMARK(BM_ParseCall)->Arg(0)->Arg(3)->Arg(12);

}  // namespace
