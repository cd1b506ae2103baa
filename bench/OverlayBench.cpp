// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of what the "Readouts" and "Measurements" ticks add to every redraw: measuring both
// channels, making the texts and drawing them; and painting the same drawing kept in a layer, as
// a redraw does while the texts stay. None of it may allocate.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "bench/AllocationCounter.h"
#include "scope/Measurements.h"
#include "scope/OverlayRenderer.h"
#include "scope/Readouts.h"

using namespace scope;

namespace {

constexpr OverlayColors kColors{0x00400000, 0x0099D9DB, 0x0000FFFF, 0x00FFFF00};

void BM_ReadoutsAndMeasurements(benchmark::State& state) {
  SampleStore store{};
  for (int i = 0; i < 250; ++i) {
    store.Ch1.Samples[i] = static_cast<std::int32_t>(100 * std::sin(i * 2 * std::numbers::pi / 50));
    store.Ch2.Samples[i] = (i / 25) % 2 ? -50 : 50;
  }
  store.Ch1.LastIndex = store.Ch2.LastIndex = 249;
  ScopePanel panel{};
  panel.Ch[0] = {4, false, 0, 150};
  panel.Ch[1] = {4, true, 30, 150};
  panel.TimeBaseIndex = 2;
  panel.TrigLevelPosition = 125;
  const LineStatus line{"ttyUSB0", 57600, LineState::Receiving, OpenCause::Unknown, 0};
  auto picture = std::make_unique<ScreenPicture>();
  ReadoutTexts texts;
  MeasurementBlock block{};

  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    block.Channels = 2;
    MeasurementLines(MeasureChannel(store.Ch1), {VoltsPerLevel(panel.Ch[0]), 80e-6, false},
                     block.Lines[0]);
    MeasurementLines(MeasureChannel(store.Ch2), {VoltsPerLevel(panel.Ch[1]), 80e-6, true},
                     block.Lines[1]);
    block.Colors[0] = kColors.CH1Pen;
    block.Colors[1] = kColors.CH2Pen;
    RenderMeasurements(*picture, block, true, kColors.Screen);
    MakeReadouts(panel, TriggerState::Triggered, line, texts);
    RenderReadouts(*picture, texts, panel.TrigLevelPosition, 0, kColors);
    benchmark::DoNotOptimize(picture->Bits());
  }
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(HeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReadoutsAndMeasurements);

void BM_KeptReadoutsAndMeasurements(benchmark::State& state) {
  SampleStore store{};
  for (int i = 0; i < 250; ++i) {
    store.Ch1.Samples[i] = static_cast<std::int32_t>(100 * std::sin(i * 2 * std::numbers::pi / 50));
    store.Ch2.Samples[i] = (i / 25) % 2 ? -50 : 50;
  }
  store.Ch1.LastIndex = store.Ch2.LastIndex = 249;
  ScopePanel panel{};
  panel.Ch[0] = {4, false, 0, 150};
  panel.Ch[1] = {4, true, 30, 150};
  panel.TimeBaseIndex = 2;
  panel.TrigLevelPosition = 125;
  const LineStatus line{"ttyUSB0", 57600, LineState::Receiving, OpenCause::Unknown, 0};
  ReadoutTexts texts;
  MakeReadouts(panel, TriggerState::Triggered, line, texts);
  MeasurementBlock block{};
  block.Channels = 2;
  MeasurementLines(MeasureChannel(store.Ch1), {VoltsPerLevel(panel.Ch[0]), 80e-6, false},
                   block.Lines[0]);
  MeasurementLines(MeasureChannel(store.Ch2), {VoltsPerLevel(panel.Ch[1]), 80e-6, true},
                   block.Lines[1]);
  block.Colors[0] = kColors.CH1Pen;
  block.Colors[1] = kColors.CH2Pen;
  OverlayLayer layer;
  layer.Make([&](ScreenPicture& picture) {
    RenderMeasurements(picture, block, true, kColors.Screen);
    RenderReadouts(picture, texts, panel.TrigLevelPosition, 0, kColors);
  });
  auto picture = std::make_unique<ScreenPicture>();

  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    layer.Paint(*picture);
    benchmark::DoNotOptimize(picture->Bits());
  }
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(HeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
  state.counters["rectangles"] = layer.Rectangles();
}
BENCHMARK(BM_KeptReadoutsAndMeasurements);

}  // namespace
