// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of what "Show Reference" adds to every redraw: both reference traces drawn dimmed under
// the live traces, with their labels. Goal: under 0.2 % of a core at the full line rate, about
// 11 redraws a second, that is under 180 us a redraw. None of it may allocate.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/AllocationCounter.h"
#include "scope/AcquisitionRecord.h"
#include "scope/ReferenceRenderer.h"
#include "scope/ScreenPicture.h"
#include "scope/ScreenRenderer.h"

using namespace scope;

namespace {

constexpr ScreenColors kColors{0x00400000, 0x00000080, 0x0000FFFF, 0x00FFFF00};

void BM_ReferencesOverARedraw(benchmark::State& state) {
  auto picture = std::make_unique<ScreenPicture>();
  auto base = std::make_unique<ScreenPicture>();
  RenderGrid(*base, kColors);
  std::int32_t levels[2][kSamplesPerChannel];
  for (int i = 0; i < kSamplesPerChannel; ++i) {
    levels[0][i] = (i * 7) % 200 - 100;  // a sawtooth, steep edges included
    levels[1][i] = i % 50 < 25 ? 60 : -60;
  }
  const TraceView view{true, true, false, 0};
  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    picture->RestoreBase(*base, 1);
    RenderReference(*picture, {levels[0], kSamplesPerChannel, 0, 4, kColors.CH1Pen}, view,
                    kColors.Screen);
    RenderReference(*picture, {levels[1], kSamplesPerChannel, 1, 3, kColors.CH2Pen}, view,
                    kColors.Screen);
    benchmark::DoNotOptimize(picture->Bits());
  }
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(HeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReferencesOverARedraw);

}  // namespace
