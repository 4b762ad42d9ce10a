// The merge of one call block into its speed class, in memory: entries made from
// the download lines, the key search and sort pass, and the dark-grey re-print on
// a console that keeps only its screen.

#include <benchmark/benchmark.h>

#include "bbs/call_block.h"
#include "call.h"
#include "leaderboard_merge.h"
#include "sample_call.h"

namespace {

constexpr float kMnpFactor = 1.31f;

fm::Call sample_call(std::size_t downloads) {
  fm::CallBlockBuilder builder;
  for (std::string& line : fm::bench::sample_call_lines(downloads)) {
    builder.add(std::move(line));
  }
  return *fm::parse_call(std::move(builder).finish(), fm::SpeedClasses());
}

// A full class of ten entries from 1900 down, with keys the sample call partly shares.
fm::ClassEntries full_class() {
  constexpr std::array<const char*, 5> kProtocols = {"Zmodem", "SEAlink", "Kermit", "Ymodem",
                                                     "Xmodem"};
  fm::ClassEntries entries;
  for (std::size_t slot = 0; slot < entries.size(); ++slot) {
    const std::string rate = std::to_string(1900 - 50 * slot);
    const char flag = slot % 2 == 0 ? 'Y' : 'N';
    entries[slot] = fm::make_entry(rate, fm::MnpFlag(flag), kProtocols[slot % kProtocols.size()],
                                   "Greg Nowak", "14400");
  }
  return entries;
}

void BM_MergeCall(benchmark::State& state) {
  const fm::Call call = sample_call(static_cast<std::size_t>(state.range(0)));
  const fm::ClassEntries start = full_class();
  fm::Console console;
  for (auto _ : state) {
    fm::WorkTable table(start);
    fm::merge_call(console, table, call, kMnpFactor);
    benchmark::DoNotOptimize(table);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeCall)->Arg(0)->Arg(1)->Arg(3)->Arg(12);

}  // namespace
