// SPDX-License-Identifier: GPL-3.0-or-later
// An overlay's drawing kept in a layer and painted again gives the picture the drawing itself
// gives, pixel for pixel, over whatever the picture shows beneath; a drawing made again replaces
// the one before wholly; a drawing too big for the layer is not kept.

#include "scope/OverlayRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scope/BitmapFont.h"
#include "scope/CornerMark.h"
#include "scope/CursorRenderer.h"
#include "scope/Measurements.h"
#include "scope/ScreenRenderer.h"

using namespace scope;

namespace {

constexpr ScreenColors kColors{0x00400000, 0x00000080, 0x0000FFFF, 0x00FFFF00};
constexpr OverlayColors kOverlay{0x00400000, 0x0099D9DB, 0x0000FFFF, 0x00FFFF00};

using Pixels = std::vector<std::uint32_t>;
using Drawing = std::function<void(ScreenPicture&)>;

Pixels CopyOf(const ScreenPicture& picture) {
  return {picture.Bits(), picture.Bits() + kScreenWidth * kScreenHeight};
}

/// The grid and two traces moved along by `shift`; CH2 runs along the top and bottom edges.
void DrawScreen(ScreenPicture& picture, int shift) {
  SampleStore store{};
  for (int i = 0; i < 250; ++i) {
    store.Ch1.Samples[i] = ((i + shift) % 50) * 5 - 125;
    store.Ch2.Samples[i] = ((i + shift) / 10) % 2 ? 125 : -125;
  }
  store.Ch1.LastIndex = store.Ch2.LastIndex = 249;
  RenderGrid(picture, kColors);
  RenderTraces(picture, store, {true, true, false, 0}, kColors);
}

ReadoutTexts Readouts(const char* line) {
  ReadoutTexts texts;
  texts.Ch1.Append("CH1 500mV AC");
  texts.Ch2.Append("CH2 1V");
  texts.Trigger.Append("CH1 Rise AUTO Trig'd");
  texts.Time.Append("200ms/div");
  texts.Line.Append(line);
  return texts;
}

MeasurementBlock Measurements(int channels, bool magnified) {
  MeasurementBlock block{};
  ChannelBuffer channel{};
  for (int i = 0; i < 200; ++i) channel.Samples[i] = (i / 20) % 2 ? -60 : 60;
  channel.LastIndex = 200;
  for (int ch = 0; ch < channels; ++ch) {
    MeasurementLines(MeasureChannel(channel), {0.016, 40e-6, ch == 1}, block.Lines[ch]);
    block.Colors[ch] = ch == 0 ? kOverlay.CH1Pen : kOverlay.CH2Pen;
    block.ChannelNumbers[ch] = ch + 1;
  }
  block.Channels = channels;
  block.Magnified = magnified;
  block.Note = 0x00ABCDEF;
  return block;
}

CursorTexts SomeCursorTexts(const CursorPositions& places) {
  CursorTexts texts;
  MakeCursorTexts(ReadCursors(places, ScopePanel{}, 0), 0, texts);
  return texts;
}

struct DrawingCase {
  const char* name;
  Drawing draw;
};

/// What the screen's extras draw, alone and together, black and white among the colours.
std::vector<DrawingCase> Drawings() {
  CursorPositions moved;
  moved.Set(CursorId::T1, 3);
  moved.Set(CursorId::V2, 249);
  return {
      {"readouts",
       [](ScreenPicture& p) {
         RenderReadouts(p, Readouts("pts/3 57600 receiving"), 60, 1, kOverlay);
       }},
      {"measurements",
       [](ScreenPicture& p) {
         RenderMeasurements(p, Measurements(2, true), false, kOverlay.Screen);
       }},
      {"cursors",
       [](ScreenPicture& p) {
         const CursorPositions places;
         RenderCursors(p, places, CursorId::V1, SomeCursorTexts(places), {0x00000000, 0x00FFFFFF});
       }},
      {"cursors at the edges",
       [moved](ScreenPicture& p) {
         RenderCursors(p, moved, std::nullopt, SomeCursorTexts(moved), {0x00FFFFFF, 0x00000000});
       }},
      {"everything", [moved](ScreenPicture& p) {
         RenderCornerMark(p, "REM 2", kRemoteMarkRow, true, kOverlay.Text, kOverlay.Screen);
         RenderCursors(p, moved, CursorId::T2, SomeCursorTexts(moved),
                       {kOverlay.Screen, 0x000070FF});
         RenderMeasurements(p, Measurements(1, false), true, kOverlay.Screen);
         RenderReadouts(p, Readouts("ttyUSB0 57600 no signal 12s"), 200, 0, kOverlay);
       }}};
}

TEST(OverlayLayerTest, PaintingTheLayerGivesWhatTheDrawingGivesOverAnyPicture) {
  OverlayLayer layer;
  for (const DrawingCase& drawing : Drawings()) {
    SCOPED_TRACE(drawing.name);
    layer.Make(drawing.draw);
    ASSERT_TRUE(layer.Made());
    // Fewer rectangles than pixels drawn: rows of one colour merge, and so do the rows of a dash.
    EXPECT_GT(layer.Rectangles(), 0);
    for (int shift : {0, 7, 31}) {
      ScreenPicture drawn;
      DrawScreen(drawn, shift);
      const Pixels beneath = CopyOf(drawn);
      drawing.draw(drawn);
      ScreenPicture painted;
      DrawScreen(painted, shift);
      painted.MarkShown();
      layer.Paint(painted);
      EXPECT_EQ(CopyOf(painted), CopyOf(drawn)) << "traces moved by " << shift;
      EXPECT_NE(CopyOf(painted), beneath);
      // Every pixel painted lies where the picture tells it was drawn on.
      const PictureArea dirty = painted.Dirty();
      const Pixels after = CopyOf(painted);
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth + x;
          if (after[i] == beneath[i]) continue;
          ASSERT_TRUE(x >= dirty.Left && x <= dirty.Right && y >= dirty.Top && y <= dirty.Bottom)
              << x << "," << y;
        }
      }
    }
  }
}

TEST(OverlayLayerTest, ADrawingMadeAgainReplacesTheOneBeforeWholly) {
  // The larger drawing first, then ones that cover less of the picture and move.
  const Drawing sequence[] = {
      [](ScreenPicture& p) {
        RenderMeasurements(p, Measurements(2, true), false, kOverlay.Screen);
      },
      [](ScreenPicture& p) {
        RenderMeasurements(p, Measurements(1, false), true, kOverlay.Screen);
      },
      [](ScreenPicture& p) {
        RenderReadouts(p, Readouts("pts/3 57600 receiving"), 30, 0, kOverlay);
      },
      [](ScreenPicture& p) {
        RenderReadouts(p, Readouts("pts/3 57600 hung up"), 220, 1, kOverlay);
      },
      [](ScreenPicture&) {},
      [](ScreenPicture& p) { RenderCornerMark(p, "REM 1", kRemoteMarkRow, false, 0x00FFFFFF, 0); }};
  OverlayLayer layer;
  for (std::size_t step = 0; step < std::size(sequence); ++step) {
    SCOPED_TRACE(step);
    layer.Make(sequence[step]);
    ASSERT_TRUE(layer.Made());
    ScreenPicture drawn;
    DrawScreen(drawn, static_cast<int>(step));
    sequence[step](drawn);
    ScreenPicture painted;
    DrawScreen(painted, static_cast<int>(step));
    layer.Paint(painted);
    EXPECT_EQ(CopyOf(painted), CopyOf(drawn));
  }
}

TEST(OverlayLayerTest, ADrawingTooBigForTheLayerIsNotKeptAndPaintsNothing) {
  // A checkerboard: every pixel a rectangle of its own.
  const Drawing board = [](ScreenPicture& p) {
    p.SetBrushColor(0x00FFFFFF);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = y % 2; x < kScreenWidth; x += 2) p.FillRect(x, y, x + 1, y + 1);
    }
  };
  OverlayLayer layer;
  layer.Make(board);
  EXPECT_FALSE(layer.Made());
  ScreenPicture picture;
  DrawScreen(picture, 0);
  const Pixels before = CopyOf(picture);
  layer.Paint(picture);
  EXPECT_EQ(CopyOf(picture), before);

  // A drawing that fits is kept again after it, and Forget() drops it.
  layer.Make([](ScreenPicture& p) { RenderReadouts(p, Readouts("x"), 100, 0, kOverlay); });
  EXPECT_TRUE(layer.Made());
  layer.Forget();
  EXPECT_FALSE(layer.Made());
}

TEST(OverlayLayerTest, BlocksAreTheSameWhenTheirLinesReadTheSame) {
  MeasurementBlock a = Measurements(2, false);
  MeasurementBlock b = Measurements(2, false);
  EXPECT_TRUE(a == b);
  // Lines are compared by their text: what lies past a line's end does not count.
  b.Lines[1][0].Append('x');
  EXPECT_FALSE(a == b);
  b.Lines[1][0].Clear();
  b.Lines[1][0].Append(a.Lines[1][0].View());
  EXPECT_TRUE(a == b);
  b.Colors[0] = 0x00123456;
  EXPECT_FALSE(a == b);
  b = a;
  b.Magnified = true;
  EXPECT_FALSE(a == b);
  b = a;
  b.Channels = 1;  // the second channel's lines no longer count
  a.Channels = 1;
  a.Lines[1][2].Append("zz");
  EXPECT_TRUE(a == b);
}

}  // namespace
