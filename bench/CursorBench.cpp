// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of what the "Cursors" tick adds to every redraw: reading the cursors, making their texts,
// giving back what the last drawing covered where the picture kept it, and drawing the four lines
// and the readout; with the trigger level's label as while its mark is dragged. None of it may
// allocate.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/AllocationCounter.h"
#include "scope/CursorRenderer.h"
#include "scope/Cursors.h"
#include "scope/ScreenPicture.h"
#include "scope/ScreenRenderer.h"

using namespace scope;

namespace {

constexpr ScreenColors kColors{0x00400000, 0x00000080, 0x0000FFFF, 0x00FFFF00};
constexpr CursorInks kInks{0x00400000, kDefaultCursorColor};

/// Drawn afresh (grid and traces copied in) before each drawing, or kept as Pile keeps it.
enum Picture { kDrawnAfresh = 0, kPiled = 1 };

void BM_CursorsOverARedraw(benchmark::State& state) {
  const bool piled = state.range(0) == kPiled;
  auto picture = std::make_unique<ScreenPicture>();
  auto base = std::make_unique<ScreenPicture>();
  RenderGrid(*base, kColors);
  base->SetPenColor(kColors.CH1Pen);
  base->MoveTo(0, 200);
  base->LineTo(kScreenWidth, 40);
  auto underlay = std::make_unique<CursorUnderlay>();
  ScopePanel panel{};
  panel.Ch[0] = {4, false, 0, 150, 100, 150};
  panel.TimeBaseIndex = 2;
  panel.TrigLevelPosition = 100;
  CursorPositions cursors;
  CursorTexts texts;
  FixedText label;
  int step = 0;

  const std::uint64_t before = HeapAllocationCount();
  for (auto _ : state) {
    if (!piled || step == 0) picture->RestoreBase(*base, 1);
    // A cursor dragged by a pixel each redraw, so that the texts and the lines move.
    cursors.Set(CursorId::T1, 20 + step % 100);
    ++step;
    underlay->Restore(*picture);
    MakeCursorTexts(ReadCursors(cursors, panel, 0), 0, texts);
    RenderCursors(*picture, cursors, CursorId::T1, texts, kInks, underlay.get());
    MakeTriggerLevelText(panel, label);
    RenderTriggerLevelLabel(*picture, panel.TrigLevelPosition, label, kInks, underlay.get());
    benchmark::DoNotOptimize(picture->Bits());
  }
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(HeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CursorsOverARedraw)->ArgName("piled")->Arg(kDrawnAfresh)->Arg(kPiled);

}  // namespace
