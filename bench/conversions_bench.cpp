// The number conversions the recorder runs for every download and every entry it
// compares: the leading value of a text and the number text of a value.

#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "bbs/conversions.h"

namespace {

// A rate text, a speed after " at ", a whole leaderboard entry, and the rarer forms.
constexpr std::array<std::string_view, 6> kTexts = {
    "1650",
    "14400/ARQ/V32bis",
    "2126 YZmodem      Mary Van der berg               16800",
    "                                                       ",
    "1.5E+3 cps",
    "&H7FFF"};

void BM_LeadingValue(benchmark::State& state) {
  const std::string_view text = kTexts[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(std::string(text.substr(0, 20)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(fm::leading_value(text));
  }
}
BENCHMARK(BM_LeadingValue)->DenseRange(0, kTexts.size() - 1);

// A connect speed, a download count, a fraction and a value needing rounding.
constexpr std::array<float, 4> kValues = {16800.0f, 3.0f, 0.1f, 1234567.9f};

void BM_NumberText(benchmark::State& state) {
  const float value = kValues[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(fm::number_text(value));
  for (auto _ : state) {
    benchmark::DoNotOptimize(fm::number_text(value));
  }
}
BENCHMARK(BM_NumberText)->DenseRange(0, kValues.size() - 1);

}  // namespace
