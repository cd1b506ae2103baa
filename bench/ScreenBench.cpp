// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the scope screen's hot paths: a full redraw, which runs on every 20 ms tick at the slow
// time bases, and storing one sample, which runs for every received byte. Neither may allocate.

#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "bench/AllocationCounter.h"
#include "scope/SampleStore.h"
#include "scope/ScreenPicture.h"
#include "scope/ScreenRenderer.h"

using namespace scope;

namespace {

constexpr ScreenColors kColors{0x00400000, 0x00000080, 0x0000FFFF, 0x00FFFF00};

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
  const auto allocations = static_cast<double>(HeapAllocationCount() - before);
  state.counters["allocs_per_iter"] =
      benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}

// Both channels full. A sine wave is the usual picture; rail-to-rail noise makes every segment
// a near-vertical line across the screen, the most the line drawing can be asked to do.
enum FrameShape { kSine = 0, kRailToRailNoise = 1 };

void FillFrame(SampleStore& store, FrameShape shape) {
  for (int p = 0; p < kPositionsPerFrame; ++p) {
    const int slot = p / 2;
    const auto sine =
        static_cast<std::int32_t>(100.0 * std::sin(slot * 2.0 * std::numbers::pi / 50.0));
    store.StoreSample(p, shape == kSine ? sine : (p * 37) % 251 - 125);
  }
}

void BM_FullRedraw(benchmark::State& state) {
  auto picture = std::make_unique<ScreenPicture>();
  SampleStore store{};
  FillFrame(store, static_cast<FrameShape>(state.range(0)));
  const TraceView view{true, true, state.range(1) != 0, 198};

  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    RenderGrid(*picture, kColors);
    RenderTraces(*picture, store, view, kColors);
    benchmark::DoNotOptimize(picture->Bits());
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_FullRedraw)
    ->ArgNames({"noise", "magnify"})
    ->ArgsProduct({{kSine, kRailToRailNoise}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_StoreSample(benchmark::State& state) {
  SampleStore store{};
  std::int32_t position = 0;

  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    store.StoreSample(position, position - 128);
    position = position == kPositionsPerFrame ? 0 : position + 1;  // includes a dropped one
    benchmark::DoNotOptimize(store);
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_StoreSample);

// A line between far-away points must cost no more than the part inside the picture.
void BM_LineFarOutside(benchmark::State& state) {
  auto picture = std::make_unique<ScreenPicture>();
  picture->SetPenColor(kColors.CH1Pen);

  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    picture->MoveTo(INT_MIN / 2, -1000000000);
    picture->LineTo(INT_MAX / 2, 1000000000);
    benchmark::DoNotOptimize(picture->Bits());
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_LineFarOutside);

}  // namespace
