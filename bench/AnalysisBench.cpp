// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of averaging and statistics per record taken, and of the lines they and "More
// Measurements" add to every redraw of the measurement block. None of it may allocate. At the
// full line rate (about 11 records a second) 0.2 % of a core is about 180 us per record.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "analysis/AnalysisChain.h"
#include "analysis/AnalysisLines.h"
#include "bench/AllocationCounter.h"
#include "scope/Measurements.h"
#include "scope/OverlayRenderer.h"

using namespace scope;

namespace {

constexpr std::uint32_t kScreen = 0x00400000;

/// Records of a sine on CH1 and a square on CH2, each a little noisier than the last.
std::vector<AcquisitionRecord> SomeRecords() {
  std::vector<AcquisitionRecord> records(16);
  std::uint8_t bytes[kPositionsPerFrame];
  for (std::size_t n = 0; n < records.size(); ++n) {
    for (int i = 0; i < kSamplesPerChannel; ++i) {
      const double sine = 100 * std::sin(i * 2 * std::numbers::pi / 50);
      bytes[2 * i] = static_cast<std::uint8_t>(128 + sine + static_cast<double>((i * 7 + n) % 5));
      bytes[2 * i + 1] = static_cast<std::uint8_t>((i / 25) % 2 ? 78 : 178);
    }
    FillRecordSamples(records[n], bytes, kPositionsPerFrame);
    for (ChannelPanel& channel : records[n].Panel.Ch) channel = {4, false, 0, 150, 100, 200};
    records[n].Panel.TimeBaseIndex = 2;
    records[n].Sequence = n + 1;
  }
  return records;
}

/// arg 0: averaging 64 records; arg 1: statistics; arg 2: both.
void BM_AnalysisPerRecord(benchmark::State& state) {
  const std::vector<AcquisitionRecord> records = SomeRecords();
  auto chain = std::make_unique<analysis::AnalysisChain>();
  analysis::AnalysisOptions options;
  options.Averaging = state.range(0) != 1;
  options.AverageCount = analysis::kMostAveraged;
  options.Statistics = state.range(0) != 0;
  chain->SetOptions(options);
  std::size_t next = 0;
  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    chain->Take(records[next]);
    next = (next + 1) % records.size();
    benchmark::DoNotOptimize(chain->Reading().Levels[0][0]);
  }
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(HeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AnalysisPerRecord)->Arg(0)->Arg(1)->Arg(2);

/// The measurement block of both channels made and drawn: arg 0 as without the analysis
/// functions, arg 1 with every line they add (the note, six lines a channel); the difference is
/// what they cost a redraw.
void BM_AnalysisLinesPerRedraw(benchmark::State& state) {
  const std::vector<AcquisitionRecord> records = SomeRecords();
  auto chain = std::make_unique<analysis::AnalysisChain>();
  analysis::AnalysisOptions options;
  options.Averaging = state.range(0) == 1;
  options.Statistics = state.range(0) == 1;
  options.MoreMeasurements = state.range(0) == 1;
  chain->SetOptions(options);
  for (const AcquisitionRecord& record : records) chain->Take(record);
  const ScopePanel panel = records.back().Panel;
  auto picture = std::make_unique<ScreenPicture>();
  MeasurementBlock block{};
  block.Channels = 2;
  for (int ch = 0; ch < 2; ++ch) {
    MeasurementLines(MeasureChannel(chain->Reading().Channel(ch)), ScaleOf(panel, ch),
                     block.Lines[ch]);
    block.ChannelNumbers[ch] = ch + 1;
    block.Colors[ch] = ch == 0 ? 0x0000FFFF : 0x00FFFF00;
  }
  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    analysis::AddAnalysisLines(block, *chain, panel);
    RenderMeasurements(*picture, block, true, kScreen);
    benchmark::DoNotOptimize(picture->Bits());
  }
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(HeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AnalysisLinesPerRedraw)->Arg(0)->Arg(1);

}  // namespace
