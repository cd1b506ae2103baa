// SPDX-License-Identifier: GPL-3.0-or-later
// A run of redraws the way the screen does them at a slow time base: the grid copied back over
// what was drawn since (not under the layers while they paint what they painted last time), the
// traces of a growing frame, the readouts, measurements and cursors painted from their kept
// layers (only where the grid or the traces went), and the area to present found where it was
// drawn on. At
// every step the picture is the one a whole redraw from nothing gives, and the area found is the
// one a comparison of the whole picture finds, while texts, cursor places, traces and colours
// change along the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/screen/ScreenImage.h"
#include "scope/CursorRenderer.h"
#include "scope/Measurements.h"
#include "scope/OverlayRenderer.h"
#include "scope/ScreenRenderer.h"

using app::screen::ChangedArea;
using namespace scope;

namespace {

using Pixels = std::vector<std::uint32_t>;

Pixels CopyOf(const ScreenPicture& picture) {
  return {picture.Bits(), picture.Bits() + kScreenWidth * kScreenHeight};
}

/// What one redraw shows.
struct Step {
  int grown;           ///< samples of the frame so far
  int shift;           ///< moves the traces' shape
  int lineNumber;      ///< in the readouts' line text and the measured level
  int cursorColumn;    ///< T1's column
  int cursorRow;       ///< V2's row
  bool lightScreen;    ///< the other screen colours
  bool cursorsActive;  ///< T1 drawn solid
};

ScreenColors ColorsOf(const Step& step) {
  return step.lightScreen ? ScreenColors{0x00F0F0F0, 0x00808080, 0x00008000, 0x00800000}
                          : ScreenColors{0x00400000, 0x00000080, 0x0000FFFF, 0x00FFFF00};
}

void FillStore(SampleStore& store, const Step& step) {
  for (int i = 0; i < kSlotsPerChannel; ++i) {
    store.Ch1.Samples[i] = ((i + step.shift) % 60) * 4 - 120;
    // Along the top and bottom edges, under the readout strips.
    store.Ch2.Samples[i] = ((i + step.shift) / 15) % 2 ? 125 : -125;
  }
  store.Ch1.LastIndex = store.Ch2.LastIndex = step.grown;
}

ReadoutTexts ReadoutsOf(const Step& step) {
  ReadoutTexts texts;
  texts.Ch1.Append("CH1 500mV AC");
  texts.Ch2.Append("CH2 1V");
  texts.Trigger.Append("CH1 Rise AUTO Trig'd");
  texts.Time.Append("1s/div");
  texts.Line.Append(("pts/3 57600 frame " + std::to_string(step.lineNumber)).c_str());
  return texts;
}

MeasurementBlock MeasurementsOf(const Step& step, const ScreenColors& colors) {
  MeasurementBlock block{};
  ChannelBuffer channel{};
  for (int i = 0; i < 200; ++i) channel.Samples[i] = (i / 20) % 2 ? -step.lineNumber : 60;
  channel.LastIndex = 200;
  for (int ch = 0; ch < 2; ++ch) {
    MeasurementLines(MeasureChannel(channel), {0.016, 0.2, ch == 1}, block.Lines[ch]);
    block.Colors[ch] = ch == 0 ? colors.CH1Pen : colors.CH2Pen;
    block.ChannelNumbers[ch] = ch + 1;
  }
  block.Channels = 2;
  block.Note = 0x00ABCDEF;
  return block;
}

CursorPositions CursorsOf(const Step& step) {
  CursorPositions places;
  places.Set(CursorId::T1, step.cursorColumn);
  places.Set(CursorId::V2, step.cursorRow);
  return places;
}

/// Everything over the traces, drawn straight into the picture.
void DrawOverlays(ScreenPicture& picture, const Step& step) {
  const ScreenColors colors = ColorsOf(step);
  const OverlayColors overlay{colors.Screen, ReadableTextColor(colors.Screen, 0x0099D9DB),
                              colors.CH1Pen, colors.CH2Pen};
  RenderMeasurements(picture, MeasurementsOf(step, colors), true, colors.Screen);
  RenderReadouts(picture, ReadoutsOf(step), 100 + step.lineNumber % 7, 0, overlay);
}

void DrawCursors(ScreenPicture& picture, const Step& step) {
  const CursorPositions places = CursorsOf(step);
  CursorTexts texts;
  MakeCursorTexts(ReadCursors(places, ScopePanel{}, 0), 0, texts);
  const ScreenColors colors = ColorsOf(step);
  RenderCursors(picture, places, step.cursorsActive ? std::optional(CursorId::T1) : std::nullopt,
                texts, {colors.Screen, ReadableTextColor(colors.Screen, kDefaultCursorColor)});
}

/// A frame growing at a slow time base, a redraw for each sample or two, with the texts, the
/// cursors, the traces' shape and the colours changing now and then, and a new frame starting.
std::vector<Step> Redraws() {
  std::vector<Step> steps;
  Step step{1, 0, 10, 62, 150, false, false};
  for (int i = 0; i < 120; ++i) {
    step.grown = step.grown % (kSlotsPerChannel - 1) + 1 + i % 2;
    if (i % 9 == 4) ++step.lineNumber;
    if (i % 13 == 6) step.cursorColumn = (step.cursorColumn * 7 + 3) % kScreenWidth;
    if (i % 17 == 8) step.cursorRow = (step.cursorRow * 5 + 11) % kScreenHeight;
    if (i % 23 == 11) step.cursorsActive = !step.cursorsActive;
    if (i % 40 == 20) step.lightScreen = !step.lightScreen;
    if (i % 50 == 30) {
      step.shift += 17;  // a new frame
      step.grown = 1;
    }
    steps.push_back(step);
  }
  return steps;
}

/// Whether the grid copied back keeps the layers' pixels where nothing was drawn over them while
/// neither layer was made again (the screen's way), or copies back under them too.
class OverlaidRedrawSequenceTest : public testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(KeepingLayers, OverlaidRedrawSequenceTest, testing::Bool());

TEST_P(OverlaidRedrawSequenceTest, KeptGridAndLayersGiveTheWholeRedrawAndItsChangedArea) {
  const bool keepLayers = GetParam();
  auto store = std::make_unique<SampleStore>();
  auto grid = std::make_unique<CachedGrid>();
  auto picture = std::make_unique<ScreenPicture>();
  OverlayLayer overlay;
  OverlayLayer cursors;
  Pixels shown(kScreenWidth * kScreenHeight, 0);  // 0: never a picture's pixel
  std::optional<Step> made;
  int presented = 0;
  int keptRedraws = 0;
  for (const Step& step : Redraws()) {
    SCOPED_TRACE("frame " + std::to_string(step.shift) + " grown " + std::to_string(step.grown));
    const ScreenColors colors = ColorsOf(step);
    FillStore(*store, step);

    auto whole = std::make_unique<ScreenPicture>();
    RenderGrid(*whole, colors);
    RenderTraces(*whole, *store, {true, true, false, 0}, colors);
    DrawOverlays(*whole, step);
    DrawCursors(*whole, step);

    // The layers are made again only when what they show changed.
    bool kept = made.has_value();
    if (!made || made->lineNumber != step.lineNumber || made->lightScreen != step.lightScreen) {
      overlay.Make([&](ScreenPicture& drawn) { DrawOverlays(drawn, step); });
      kept = false;
    }
    if (!made || made->cursorColumn != step.cursorColumn || made->cursorRow != step.cursorRow ||
        made->cursorsActive != step.cursorsActive || made->lightScreen != step.lightScreen) {
      cursors.Make([&](ScreenPicture& drawn) { DrawCursors(drawn, step); });
      kept = false;
    }
    made = step;
    ASSERT_TRUE(overlay.Made());
    ASSERT_TRUE(cursors.Made());
    grid->Render(*picture, colors, keepLayers && kept);
    keptRedraws += picture->LayersKept() ? 1 : 0;
    RenderTraces(*picture, *store, {true, true, false, 0}, colors);
    overlay.Paint(*picture);
    cursors.Paint(*picture);
    picture->LayersPainted();
    ASSERT_EQ(CopyOf(*picture), CopyOf(*whole));

    const PictureArea found = ChangedArea(picture->Bits(), shown.data(), picture->Dirty());
    const PictureArea wanted = ChangedArea(picture->Bits(), shown.data());
    ASSERT_EQ(found.Empty(), wanted.Empty());
    if (!wanted.Empty()) {
      EXPECT_EQ(found.Left, wanted.Left);
      EXPECT_EQ(found.Top, wanted.Top);
      EXPECT_EQ(found.Right, wanted.Right);
      EXPECT_EQ(found.Bottom, wanted.Bottom);
      ++presented;
      for (int y = found.Top; y <= found.Bottom; ++y) {
        const int row = y * kScreenWidth;
        std::copy(picture->Bits() + row + found.Left, picture->Bits() + row + found.Right + 1,
                  shown.begin() + row + found.Left);
      }
    }
    picture->MarkShown();
  }
  EXPECT_GT(presented, 100);  // nearly every redraw changes something
  if (keepLayers) {
    EXPECT_GT(keptRedraws, 60);  // most redraws paint the layers only where the traces went
  } else {
    EXPECT_EQ(keptRedraws, 0);
  }
}

}  // namespace
