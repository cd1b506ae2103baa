// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/CursorRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scope/BitmapFont.h"
#include "tests/scope/CursorPlaces.h"
#include "tests/scope/GuardedPicture.h"

using namespace scope;

namespace {

constexpr std::uint32_t kScreen = 0x00400000;  // the default screen colour
constexpr std::uint32_t kInk = 0x000070FF;
constexpr std::uint32_t kTrace = 0x0000FFFF;
constexpr CursorInks kInks{kScreen, kInk};

std::unique_ptr<ScreenPicture> Blank() {
  auto picture = std::make_unique<ScreenPicture>();
  picture->SetBrushColor(kScreen);
  picture->FillRect(0, 0, kScreenWidth, kScreenHeight);
  return picture;
}

/// A blank screen crossed by a sloped trace, as a redraw leaves it before the overlays: from the
/// bottom left, through the readout's corner, to the top right.
std::unique_ptr<ScreenPicture> WithTrace(int shift) {
  auto picture = Blank();
  picture->SetPenColor(kTrace);
  picture->MoveTo(0, 230 - shift);
  picture->LineTo(kScreenWidth, 20 + shift);
  return picture;
}

std::vector<std::uint32_t> PixelsOf(const ScreenPicture& picture) {
  return {picture.Bits(), picture.Bits() + kScreenWidth * kScreenHeight};
}

CursorTexts TextsOf(const CursorPositions& cursors) {
  ScopePanel panel{};
  panel.Ch[0] = {4, false, 0, 150, 75, 150};
  panel.TimeBaseIndex = 2;
  CursorTexts texts;
  MakeCursorTexts(ReadCursors(cursors, panel, 0), 0, texts);
  return texts;
}

bool Overlap(const ScreenArea& a, const ScreenArea& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TEST(CursorRenderer, TheReadoutSitsBottomLeftClearOfTheStripsAndTheMeasurements) {
  const ScreenArea readout = CursorReadoutArea();
  EXPECT_EQ(readout.Bottom, BottomStrip().Top);
  EXPECT_GE(readout.Left, 0);
  EXPECT_LT(readout.Right, TriggerMarkArea(125).Left) << "clear of the trigger mark's columns";
  EXPECT_GE(readout.Bottom - readout.Top, CursorTexts::kLines * kCellHeight);
  for (bool belowTopStrip : {false, true}) {
    // One channel's lines, or both with the magnifier's note.
    for (int rows : {kMeasurementLines, 2 * kMeasurementLines + 1}) {
      EXPECT_FALSE(Overlap(readout, MeasurementArea(rows, belowTopStrip)));
    }
  }
  EXPECT_FALSE(Overlap(readout, TopStrip()));
  EXPECT_FALSE(Overlap(readout, BottomStrip()));
}

TEST(CursorRenderer, LinesAreDashedAcrossTheScreenAndTheActiveOneSolid) {
  auto picture = Blank();
  const CursorPositions cursors = CursorsAt(200, 280, 40, 100);
  RenderCursors(*picture, cursors, CursorId::T2, TextsOf(cursors), kInks);

  const ScreenArea readout = CursorReadoutArea();
  for (int y = 0; y < kScreenHeight; ++y) {
    EXPECT_EQ(picture->ColorAt(200, y), y % 5 < 3 ? kInk : kScreen) << "T1, row " << y;
    EXPECT_EQ(picture->ColorAt(280, y), kInk) << "T2 is solid, row " << y;
  }
  for (int x = 0; x < kScreenWidth; ++x) {
    EXPECT_EQ(picture->ColorAt(x, 40), x % 5 < 3 ? kInk : kScreen) << "V1, column " << x;
    if (!readout.Contains(x, 100) && x != 200 && x != 280) {
      EXPECT_EQ(picture->ColorAt(x, 100), x % 5 < 3 ? kInk : kScreen) << "V2, column " << x;
    }
  }
}

TEST(CursorRenderer, NothingOutsideTheLinesAndTheReadoutChanges) {
  auto picture = WithTrace(0);
  const auto before = PixelsOf(*picture);
  const CursorPositions cursors = CursorsAt(10, 300, 30, 120);
  RenderCursors(*picture, cursors, std::nullopt, TextsOf(cursors), kInks);

  const ScreenArea readout = CursorReadoutArea();
  int inkInReadout = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool onLine = x == 10 || x == 300 || y == 30 || y == 120;
      if (readout.Contains(x, y)) {
        const bool clearOfLines = x > 10 && y > 120;
        inkInReadout += clearOfLines && picture->ColorAt(x, y) == kInk ? 1 : 0;
      } else if (!onLine) {
        ASSERT_EQ(picture->Bits()[y * kScreenWidth + x], before[y * kScreenWidth + x])
            << x << "," << y;
      }
    }
  }
  EXPECT_GT(inkInReadout, 100) << "the readout's glyphs";
  // Outlined, not on a filled block: the trace still crosses the readout's area in places.
  int traceInReadout = 0;
  for (int y = readout.Top; y < readout.Bottom; ++y) {
    for (int x = readout.Left; x < readout.Right; ++x) {
      traceInReadout += picture->ColorAt(x, y) == kTrace ? 1 : 0;
    }
  }
  EXPECT_GT(traceInReadout, 0);
}

TEST(CursorRenderer, DrawingAtTheEdgesStaysInsideThePicture) {
  auto guarded = std::make_unique<GuardedPicture>();
  const CursorPositions corners = CursorsAt(0, kScreenWidth - 1, 0, kScreenHeight - 1);
  RenderCursors(guarded->picture, corners, CursorId::V2, TextsOf(corners), kInks);
  FixedText label("Trig* -1.23V and more");
  for (int position : {-50, 0, 5, 125, 250, 400}) {
    RenderTriggerLevelLabel(guarded->picture, position, label, kInks);
  }
  EXPECT_TRUE(guarded->GuardsIntact());
  EXPECT_EQ(guarded->picture.ColorAt(0, 2), kInk);
  EXPECT_EQ(guarded->picture.ColorAt(kScreenWidth - 1, 2), kInk);
}

TEST(CursorRenderer, TheTriggerLabelStandsLeftOfTheMarkBetweenTheStrips) {
  for (int position : {5, 60, 125, 200, 250}) {
    SCOPED_TRACE(position);
    const ScreenArea label = TriggerLevelLabelArea(position);
    const ScreenArea mark = TriggerMarkArea(position);
    EXPECT_LT(label.Right, mark.Left);
    EXPECT_GE(label.Top, TopStrip().Bottom);
    EXPECT_LE(label.Bottom, BottomStrip().Top);
    EXPECT_EQ(label.Right - label.Left, TextWidth(kTriggerLabelColumns) + 1);

    auto picture = Blank();
    const auto before = PixelsOf(*picture);
    RenderTriggerLevelLabel(*picture, position, FixedText("Trig 1.00V"), kInks);
    int ink = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool changed = picture->Bits()[y * kScreenWidth + x] != before[y * kScreenWidth + x];
        if (changed) {
          ASSERT_TRUE(label.Contains(x, y)) << x << "," << y;
        }
        ink += changed ? 1 : 0;
      }
    }
    EXPECT_GT(ink, 30);
    // Right-aligned: the glyphs end one column short of the area's end, where the outline goes.
    bool lastColumnLit = false;
    for (int y = label.Top; y < label.Bottom; ++y) {
      lastColumnLit = lastColumnLit || picture->ColorAt(label.Right - 2, y) == kInk;
    }
    EXPECT_TRUE(lastColumnLit);
  }
}

TEST(CursorRenderer, APictureThatKeepsItsPixelsGetsWhatLayUnderTheCursorsBack) {
  auto picture = WithTrace(0);
  const auto plain = PixelsOf(*picture);
  auto underlay = std::make_unique<CursorUnderlay>();
  // V2 runs under the trigger level's label, drawn later: both must go.
  const CursorPositions cursors = CursorsAt(40, 150, 60, 125);
  RenderCursors(*picture, cursors, CursorId::T1, TextsOf(cursors), kInks, underlay.get());
  FixedText label("Trig 1.00V");
  RenderTriggerLevelLabel(*picture, 125, label, kInks, underlay.get());
  ASSERT_NE(PixelsOf(*picture), plain);

  // Piled: a new trace is drawn over the old picture, the cursors' pixels included.
  picture->SetPenColor(kTrace);
  picture->MoveTo(0, 60);
  picture->LineTo(kScreenWidth, 61);
  auto expected = WithTrace(0);
  expected->SetPenColor(kTrace);
  expected->MoveTo(0, 60);
  expected->LineTo(kScreenWidth, 61);

  underlay->Restore(*picture);
  EXPECT_EQ(PixelsOf(*picture), PixelsOf(*expected)) << "the new trace stays on V1's row";
  EXPECT_TRUE(underlay->Empty());
  underlay->Restore(*picture);  // nothing kept: nothing changes
  EXPECT_EQ(PixelsOf(*picture), PixelsOf(*expected));
}

TEST(CursorRenderer, APictureDrawnAfreshGetsNothingBack) {
  auto picture = WithTrace(0);
  auto underlay = std::make_unique<CursorUnderlay>();
  const CursorPositions cursors = CursorsAt(40, 150, 60, 190);
  RenderCursors(*picture, cursors, std::nullopt, TextsOf(cursors), kInks, underlay.get());

  picture = WithTrace(25);  // the grid and the next frame
  const auto fresh = PixelsOf(*picture);
  underlay->Restore(*picture);
  EXPECT_EQ(PixelsOf(*picture), fresh);
  EXPECT_TRUE(underlay->Empty());
}

}  // namespace
