// The console in plain mode, as whole-log mode drives it: a report line, the
// download list, the cursor moved up and the list written over, rows scrolling off.

#include <benchmark/benchmark.h>

#include "bbs/call_block.h"
#include "call.h"
#include "console/console.h"
#include "console/plain_output.h"
#include "sample_call.h"

namespace {

void BM_ConsoleCallReport(benchmark::State& state) {
  fm::CallBlockBuilder builder;
  for (std::string& line : fm::bench::sample_call_lines(3)) {
    builder.add(std::move(line));
  }
  const fm::Call call = *fm::parse_call(std::move(builder).finish(), fm::SpeedClasses());
  std::int64_t bytes = 0;
  fm::NumberTexts number_texts;
  fm::Console console(
      fm::make_plain_output(false, [&bytes](std::string_view out) { bytes += out.size(); }));
  for (auto _ : state) {
    fm::print_call_report(console, call, fm::RecorderMode::kWholeLog, number_texts);
    for (std::size_t i = 0; i < call.downloads.size(); ++i) {
      fm::write_download_list_line(console, i + 1, call.downloads[i]);
    }
  }
  console.finish();
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ConsoleCallReport);

}  // namespace
