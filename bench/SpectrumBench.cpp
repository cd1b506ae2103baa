// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the spectrum, XY and math per frame and per redraw. The spectrum of a frame is to take
// well under 50 us; each redraw's extra under 0.2 % of a core at about 11 frames a second, that
// is under 180 us. None may allocate.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "analysis/AnalysisChain.h"
#include "analysis/MathTrace.h"
#include "analysis/Spectrum.h"
#include "bench/AllocationCounter.h"
#include "scope/MathTraceRenderer.h"
#include "scope/ScreenRenderer.h"
#include "scope/SpectrumRenderer.h"
#include "scope/XyRenderer.h"

namespace {

constexpr std::uint32_t kPen = 0x0000FFFF;

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
  const auto allocations = static_cast<double>(HeapAllocationCount() - before);
  state.counters["allocs_per_iter"] =
      benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}

/// A sine on CH1, a faster one 90 degrees on on CH2, at 1V and 1 ms a division.
std::unique_ptr<scope::AcquisitionRecord> Record() {
  auto record = std::make_unique<scope::AcquisitionRecord>();
  record->Panel.Ch[0] = {5, false, 0, 150, 100, 200};
  record->Panel.Ch[1] = record->Panel.Ch[0];
  record->Panel.TimeBaseIndex = 1;
  for (int i = 0; i < scope::kSamplesPerChannel; ++i) {
    const double phase = 2 * std::numbers::pi * i / 25.0;
    record->Levels[0][i] = static_cast<std::int32_t>(std::lround(100 * std::sin(phase)));
    record->Levels[1][i] = static_cast<std::int32_t>(std::lround(100 * std::cos(1.5 * phase)));
  }
  record->Count[0] = record->Count[1] = scope::kSamplesPerChannel;
  record->Sequence = 1;
  return record;
}

void BM_SpectrumOfAFrame(benchmark::State& state) {
  const auto record = Record();
  analysis::Spectrum spectrum;
  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    spectrum.Compute(*record, 0);
    benchmark::DoNotOptimize(spectrum.Dbv());
    benchmark::DoNotOptimize(spectrum.Peak());
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_SpectrumOfAFrame);

/// What a redraw adds with the spectrum shown: the spectrum, the alias signs, the drawing and
/// its texts (the traces it replaces are not drawn).
void BM_SpectrumRedraw(benchmark::State& state) {
  const auto record = Record();
  auto picture = std::make_unique<scope::ScreenPicture>();
  auto chain = std::make_unique<analysis::AnalysisChain>();
  chain->Take(*record);
  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    const analysis::Spectrum& spectrum = chain->SpectrumOf(0);
    const analysis::SpectrumPeak peak = spectrum.Peak();
    const bool alias =
        analysis::AliasSignsOf(peak, scope::MeasureChannel(record->Channel(0)), *record, 0).Any();
    scope::RenderSpectrum(*picture, spectrum.Dbv(), analysis::kSpectrumBins, kPen);
    scope::RenderSpectrumTexts(
        *picture, scope::SpectrumTextsOf(0, true, peak.FrequencyHz, peak.LevelDbv, alias), kPen, 0);
    benchmark::DoNotOptimize(picture->Bits());
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_SpectrumRedraw);

void BM_XyRedraw(benchmark::State& state) {
  const auto record = Record();
  auto picture = std::make_unique<scope::ScreenPicture>();
  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    scope::RenderXy(*picture, record->Channel(0), record->Channel(1), kPen);
    benchmark::DoNotOptimize(picture->Bits());
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_XyRedraw);

/// The math trace made and drawn with its label, over the traces.
void BM_MathRedraw(benchmark::State& state) {
  const auto record = Record();
  auto picture = std::make_unique<scope::ScreenPicture>();
  auto chain = std::make_unique<analysis::AnalysisChain>();
  chain->Take(*record);
  const auto operation = static_cast<analysis::MathOperation>(state.range(0));
  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    const analysis::MathTrace& math = chain->MathOf(operation);
    scope::RenderMathTrace(*picture, math.Samples(), false, 0, kPen);
    scope::RenderMathLabel(*picture, math.Samples(), 0, analysis::MathName(operation), kPen, 0);
    benchmark::DoNotOptimize(picture->Bits());
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_MathRedraw)->ArgName("operation")->DenseRange(0, 2);

}  // namespace
