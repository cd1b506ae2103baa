// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/OverlayRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "scope/BitmapFont.h"
#include "scope/ScreenRenderer.h"
#include "tests/scope/GuardedPicture.h"

using namespace scope;

namespace {

constexpr ScreenColors kColors{0x00400000, 0x00000080, 0x0000FFFF, 0x00FFFF00};
constexpr OverlayColors kOverlay{0x00400000, 0x0099D9DB, 0x0000FFFF, 0x00FFFF00};

/// Grid and two full-width traces, the second running along the top and bottom edges.
void DrawScreen(ScreenPicture& picture) {
  SampleStore store{};
  for (int i = 0; i < 250; ++i) {
    store.Ch1.Samples[i] = (i % 50) * 5 - 125;
    store.Ch2.Samples[i] = (i / 10) % 2 ? 125 : -125;
  }
  store.Ch1.LastIndex = store.Ch2.LastIndex = 249;
  RenderGrid(picture, kColors);
  RenderTraces(picture, store, {true, true, false, 0}, kColors);
}

ReadoutTexts SomeReadouts() {
  ReadoutTexts texts;
  ScopePanel panel{};
  panel.Ch[0] = {4, true, 0, 150};
  panel.Ch[1] = {5, false, 0, 150};
  panel.TimeBaseIndex = 2;
  MakeReadouts(panel, TriggerState::Triggered,
               {"ttyUSB0", 57600, LineState::NoSignal, OpenCause::Unknown, 5000}, texts);
  return texts;
}

MeasurementBlock SomeMeasurements(int channels) {
  MeasurementBlock block{};
  ChannelBuffer channel{};
  for (int i = 0; i < 200; ++i) channel.Samples[i] = (i / 20) % 2 ? -60 : 60;
  channel.LastIndex = 200;
  for (int ch = 0; ch < channels; ++ch) {
    MeasurementLines(MeasureChannel(channel), {0.016, 40e-6, ch == 1}, block.Lines[ch]);
    block.Colors[ch] = ch == 0 ? kOverlay.CH1Pen : kOverlay.CH2Pen;
  }
  block.Channels = channels;
  return block;
}

int Changed(const std::vector<std::uint32_t>& before, const ScreenPicture& after,
            const ScreenArea& area) {
  int changed = 0;
  for (int y = area.Top; y < area.Bottom; ++y) {
    for (int x = area.Left; x < area.Right; ++x) {
      changed += before[y * kScreenWidth + x] != after.Bits()[y * kScreenWidth + x] ? 1 : 0;
    }
  }
  return changed;
}

TEST(OverlayRenderer, TracesOutsideTheReadoutAreasStayAsTheyWere) {
  for (int level : {5, 125, 250}) {
    for (bool readouts : {false, true}) {
      for (int channels : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "level " << level << ", readouts " << readouts
                                        << ", channels " << channels);
        GuardedPicture guarded;
        DrawScreen(guarded.picture);
        const std::vector<std::uint32_t> before(
            guarded.picture.Bits(), guarded.picture.Bits() + kScreenWidth * kScreenHeight);
        RenderMeasurements(guarded.picture, SomeMeasurements(channels), readouts, kOverlay.Screen);
        if (readouts) RenderReadouts(guarded.picture, SomeReadouts(), level, 1, kOverlay);
        EXPECT_TRUE(guarded.GuardsIntact());

        std::vector<ScreenArea> areas{MeasurementArea(channels * kMeasurementLines, readouts)};
        if (readouts)
          areas.insert(areas.end(), {TopStrip(), BottomStrip(), TriggerMarkArea(level)});
        for (int y = 0; y < kScreenHeight; ++y) {
          for (int x = 0; x < kScreenWidth; ++x) {
            bool inside = false;
            for (const ScreenArea& a : areas) inside = inside || a.Contains(x, y);
            if (!inside) {
              ASSERT_EQ(guarded.picture.Bits()[y * kScreenWidth + x], before[y * kScreenWidth + x])
                  << x << "," << y;
            }
          }
        }
        if (channels > 0) {
          EXPECT_GT(Changed(before, guarded.picture, areas[0]), 100);
        }
        if (readouts) {
          EXPECT_GT(Changed(before, guarded.picture, TopStrip()), 100);
          EXPECT_GT(Changed(before, guarded.picture, BottomStrip()), 100);
        }
      }
    }
  }
}

TEST(OverlayRenderer, AreasSitAlongTheEdgesAndInTheTopRightCornerLeftOfTheTriggerMark) {
  EXPECT_EQ(TopStrip().Bottom, kCellHeight + 1);
  EXPECT_EQ(BottomStrip().Top, kScreenHeight - kCellHeight - 1);
  const ScreenArea block = MeasurementArea(6, true);
  EXPECT_EQ(block.Top, TopStrip().Bottom);
  EXPECT_EQ(block.Bottom - block.Top, 2 + 6 * kCellHeight);
  EXPECT_EQ(block.Right - block.Left, TextWidth(kMeasurementColumns) + 1);
  EXPECT_LT(block.Right, TriggerMarkArea(100).Left);
  EXPECT_EQ(MeasurementArea(3, false).Top, 0);
  const ScreenArea mark = TriggerMarkArea(100);
  EXPECT_EQ(mark.Top, 97);
  EXPECT_EQ(mark.Bottom, 104);
}

TEST(OverlayRenderer, TheTriggerMarkTouchesNoTextAtAnyLevel) {
  // Long readouts at both right-hand ends, in a colour of their own.
  ReadoutTexts texts = SomeReadouts();
  texts.Trigger.Clear();
  texts.Trigger.Append("CH2 Fall SINGLE Wait");
  constexpr std::uint32_t kText = 0x0012EE34;
  const OverlayColors colors{kOverlay.Screen, kText, kOverlay.CH1Pen, kOverlay.CH2Pen};
  for (int level = 0; level <= 250; ++level) {
    SCOPED_TRACE(level);
    ScreenPicture picture;
    DrawScreen(picture);
    RenderReadouts(picture, texts, level, 0, colors);
    const ScreenArea mark = TriggerMarkArea(level);
    for (int y = 0; y < kScreenHeight; ++y) {
      // The mark's columns and one more hold no pixel of a text.
      for (int x = mark.Left - 1; x < kScreenWidth; ++x) ASSERT_NE(picture.ColorAt(x, y), kText);
    }
  }
}

TEST(OverlayRenderer, MeasurementsHideNoTraceBeyondTheirOutline) {
  GuardedPicture guarded;
  DrawScreen(guarded.picture);
  std::vector<std::uint32_t> before;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) before.push_back(guarded.picture.ColorAt(x, y));
  }
  MeasurementBlock block = SomeMeasurements(2);
  block.Magnified = true;
  block.Note = 0x00ABCDEF;
  RenderMeasurements(guarded.picture, block, true, kOverlay.Screen);
  EXPECT_TRUE(guarded.GuardsIntact());
  const auto at = [&](int x, int y) { return guarded.picture.ColorAt(x, y); };
  const auto isText = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return false;
    const std::uint32_t c = at(x, y);
    return c == kOverlay.CH1Pen || c == kOverlay.CH2Pen || c == block.Note;
  };
  int changed = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (at(x, y) == before[y * kScreenWidth + x] || isText(x, y)) continue;
      ++changed;
      // Every other changed pixel is the outline: the screen's colour next to a glyph's pixel.
      ASSERT_EQ(at(x, y), kOverlay.Screen) << x << "," << y;
      bool nextToText = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) nextToText = nextToText || isText(x + dx, y + dy);
      }
      ASSERT_TRUE(nextToText) << x << "," << y;
    }
  }
  EXPECT_GT(changed, 100);
}

TEST(OverlayRenderer, TriggerMarkPointsInAtTheTriggerRowInTheSourcesColour) {
  ScreenPicture picture;
  DrawScreen(picture);
  RenderReadouts(picture, SomeReadouts(), 100, 1, kOverlay);
  EXPECT_EQ(picture.ColorAt(kScreenWidth - 4, 100), kOverlay.CH2Pen);  // the tip
  EXPECT_EQ(picture.ColorAt(kScreenWidth - 1, 97), kOverlay.CH2Pen);
  EXPECT_NE(picture.ColorAt(kScreenWidth - 4, 99), kOverlay.CH2Pen);
  RenderReadouts(picture, SomeReadouts(), 100, 0, kOverlay);
  EXPECT_EQ(picture.ColorAt(kScreenWidth - 4, 100), kOverlay.CH1Pen);
}

TEST(OverlayRenderer, TextColourStandsOutFromTheScreen) {
  EXPECT_EQ(ReadableTextColor(0x00400000, 0x0099D9DB), 0x0099D9DBu);  // khaki on dark blue
  EXPECT_EQ(ReadableTextColor(0x00400000, 0x00500000), 0x00FFFFFFu);  // too close: white
  EXPECT_EQ(ReadableTextColor(0x00F0F0F0, 0x00E0E0E0), 0x00000000u);  // on a light screen: black
}

TEST(BitmapFont, GlyphsDrawOnlyTheirLitPixels) {
  ScreenPicture picture;
  picture.SetBrushColor(0);
  picture.FillRect(0, 0, kScreenWidth, kScreenHeight);
  DrawText(picture, 10, 20, "1-", 0x00FFFFFF);
  int lit = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool on = picture.ColorAt(x, y) == 0x00FFFFFFu;
      const int column = (x - 10) % kCellWidth;
      const int cell = (x - 10) / kCellWidth;
      const bool expected =
          x >= 10 && y >= 20 && cell < 2 && GlyphPixel(cell == 0 ? '1' : '-', column, y - 20);
      ASSERT_EQ(on, expected) << x << "," << y;
      lit += on;
    }
  }
  EXPECT_EQ(lit, 10 + 5);  // "1": stem of 7, flag of 2, foot of 1; "-": a bar of 5
  EXPECT_TRUE(GlyphPixel('\x01', 0, 1) == GlyphPixel('?', 0, 1));
}

TEST(BitmapFont, TheOutlineIsTheGlyphsGrownByAPixelEverywhereEvenAtTheEdges) {
  struct Place {
    int left, top;
  };
  // Inside, and cut by each edge of the picture.
  const Place places[] = {
      {40, 100}, {-4, 100}, {kScreenWidth - 20, 100}, {100, -3}, {100, kScreenHeight - 5},
      {-7, -2}};
  for (const Place& place : places) {
    SCOPED_TRACE(testing::Message() << place.left << "," << place.top);
    ScreenPicture fast;
    ScreenPicture reference;
    DrawScreen(fast);
    DrawScreen(reference);
    const std::string_view text = "Vpp> 1.98V jq~|";
    DrawOutlinedText(fast, place.left, place.top, text, 0x00FFFFFF, 0x00102030);
    // The text drawn in the outline's colour at the eight places around, then over them.
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        DrawText(reference, place.left + dx, place.top + dy, text, 0x00102030);
      }
    }
    DrawText(reference, place.left, place.top, text, 0x00FFFFFF);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        ASSERT_EQ(fast.ColorAt(x, y), reference.ColorAt(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(BitmapFont, LettersWithDescendersReachBelowTheBaseLineAndOthersDoNot) {
  constexpr int kBaseLine = 6;
  const auto below = [](char c) {
    bool any = false;
    for (int column = 0; column < kGlyphWidth; ++column) {
      for (int row = kBaseLine + 1; row < kGlyphHeight; ++row)
        any = any || GlyphPixel(c, column, row);
    }
    return any;
  };
  for (char c = ' '; c <= '~'; ++c) {
    SCOPED_TRACE(c);
    const bool descends = c == 'g' || c == 'j' || c == 'p' || c == 'q' || c == 'y';
    // The comma and the semicolon keep their tails within the line.
    EXPECT_EQ(below(c), descends);
  }
  EXPECT_LT(kGlyphHeight, kCellHeight);  // a blank row between lines
}

}  // namespace
