// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of one redraw of a frame that grows by a sample a redraw, as at a slow time base, with the
// readouts, the measurements and the cursors over it, each kept in its layer, and of finding what
// to present: the grid copied back, the traces, both layers painted, the area that changed. None
// of it may allocate.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "app/screen/ScreenImage.h"
#include "bench/AllocationCounter.h"
#include "scope/CursorRenderer.h"
#include "scope/Measurements.h"
#include "scope/OverlayRenderer.h"
#include "scope/Readouts.h"
#include "scope/ScreenRenderer.h"

using namespace scope;

namespace {

constexpr ScreenColors kColors{0x00400000, 0x00000080, 0x0000FFFF, 0x00FFFF00};
constexpr OverlayColors kOverlay{0x00400000, 0x00FFFFFF, 0x0000FFFF, 0x00FFFF00};
constexpr CursorInks kInks{0x00400000, kDefaultCursorColor};

void BM_GrowingFrameWithOverlays(benchmark::State& state) {
  auto store = std::make_unique<SampleStore>();
  for (int i = 0; i < kSlotsPerChannel; ++i) {
    store->Ch1.Samples[i] =
        static_cast<std::int32_t>(100 * std::sin(i * 2 * std::numbers::pi / 90));
    store->Ch2.Samples[i] = (i / 30) % 2 ? -60 : 40;
  }
  ScopePanel panel{};
  panel.Ch[0] = {4, false, 0, 150};
  panel.Ch[1] = {4, true, 30, 150};
  panel.TimeBaseIndex = 10;
  panel.TrigLevelPosition = 125;
  const LineStatus line{"ttyUSB0", 57600, LineState::Receiving, OpenCause::Unknown, 0};
  ReadoutTexts texts;
  MakeReadouts(panel, TriggerState::Triggered, line, texts);
  MeasurementBlock block{};
  block.Channels = 2;
  MeasurementLines(MeasureChannel(store->Ch1), {VoltsPerLevel(panel.Ch[0]), 1.0, false},
                   block.Lines[0]);
  MeasurementLines(MeasureChannel(store->Ch2), {VoltsPerLevel(panel.Ch[1]), 1.0, true},
                   block.Lines[1]);
  block.Colors[0] = kColors.CH1Pen;
  block.Colors[1] = kColors.CH2Pen;
  OverlayLayer overlay;
  overlay.Make([&](ScreenPicture& picture) {
    RenderMeasurements(picture, block, true, kColors.Screen);
    RenderReadouts(picture, texts, panel.TrigLevelPosition, 0, kOverlay);
  });
  CursorPositions cursors;
  CursorTexts cursorTexts;
  MakeCursorTexts(ReadCursors(cursors, panel, 0), 0, cursorTexts);
  OverlayLayer cursorLayer;
  cursorLayer.Make([&](ScreenPicture& picture) {
    RenderCursors(picture, cursors, std::nullopt, cursorTexts, kInks);
  });
  auto underlay = std::make_unique<CursorUnderlay>();
  auto grid = std::make_unique<CachedGrid>();
  auto picture = std::make_unique<ScreenPicture>();
  auto shown = std::make_unique<std::array<std::uint32_t, kScreenWidth * kScreenHeight>>();
  const TraceView view{true, true, false, 0};
  int grown = 1;
  int presented = 0;

  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    grown = grown % (kSlotsPerChannel - 1) + 1;
    store->Ch1.LastIndex = store->Ch2.LastIndex = grown;
    grid->Render(*picture, kColors);
    RenderTraces(*picture, *store, view, kColors);
    overlay.Paint(*picture);
    underlay->Restore(*picture);
    SaveUnderCursors(*picture, cursors, *underlay);
    cursorLayer.Paint(*picture);
    underlay->NoteDrawn(*picture);
    const PictureArea changed =
        app::screen::ChangedArea(picture->Bits(), shown->data(), picture->Dirty());
    for (int y = changed.Top; !changed.Empty() && y <= changed.Bottom; ++y) {
      const int row = y * kScreenWidth;
      std::copy(picture->Bits() + row + changed.Left, picture->Bits() + row + changed.Right + 1,
                shown->data() + row + changed.Left);
    }
    presented += changed.Empty() ? 0 : 1;
    picture->MarkShown();
    benchmark::DoNotOptimize(shown->data());
  }
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(HeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
  state.counters["presented"] =
      benchmark::Counter(static_cast<double>(presented), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GrowingFrameWithOverlays);

}  // namespace
