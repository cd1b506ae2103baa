// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/OverlayRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scope/BitmapFont.h"
#include "scope/ScreenRenderer.h"
#include "tests/scope/GuardedPicture.h"

using namespace scope;

namespace {

constexpr ScreenColors kColors{0x00400000, 0x00000080, 0x0000FFFF, 0x00FFFF00};
constexpr OverlayColors kOverlay{0x00400000, 0x0099D9DB, 0x0000FFFF, 0x00FFFF00};
constexpr std::uint32_t kBody = 0x0099D9DB;  ///< the window's face, the readouts' preferred colour
constexpr ScreenColors kLightScreen{0x00F0F0F0, 0x00C0C0C0, 0x0000FFFF, 0x00FFFF00};

/// Grid and two full-width traces, the second running along the top and bottom edges.
void DrawScreen(ScreenPicture& picture, const ScreenColors& colors = kColors) {
  SampleStore store{};
  for (int i = 0; i < 250; ++i) {
    store.Ch1.Samples[i] = (i % 50) * 5 - 125;
    store.Ch2.Samples[i] = (i / 10) % 2 ? 125 : -125;
  }
  store.Ch1.LastIndex = store.Ch2.LastIndex = 249;
  RenderGrid(picture, colors);
  RenderTraces(picture, store, {true, true, false, 0}, colors);
}

/// The text of `length` cells from (left, top), read back through the font from the pixels of
/// `color`; '#' for a cell that is no glyph.
std::string ReadText(const ScreenPicture& picture, int left, int top, std::size_t length,
                     std::uint32_t color) {
  std::string text;
  for (std::size_t cell = 0; cell < length; ++cell) {
    const int x = left + TextWidth(cell);
    char read = '#';
    for (char c = ' '; c <= '~' && read == '#'; ++c) {
      bool same = true;
      for (int column = 0; column < kGlyphWidth && same; ++column) {
        for (int row = 0; row < kGlyphHeight && same; ++row) {
          same = (picture.ColorAt(x + column, top + row) == color) == GlyphPixel(c, column, row);
        }
      }
      if (same) read = c;
    }
    text += read;
  }
  return text;
}

/// Every pixel that differs from `before` is a text's (`isText`) or its outline: the screen's
/// colour next to a text's pixel. Returns how many differ.
template <typename IsText>
int ChangedToTextAndOutlineOnly(const std::vector<std::uint32_t>& before,
                                const ScreenPicture& picture, std::uint32_t screen, IsText isText) {
  const auto textAt = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight &&
           isText(picture.ColorAt(x, y));
  };
  int changed = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (picture.Bits()[y * kScreenWidth + x] == before[y * kScreenWidth + x]) continue;
      ++changed;
      if (textAt(x, y)) continue;
      bool nextToText = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) nextToText = nextToText || textAt(x + dx, y + dy);
      }
      if (picture.ColorAt(x, y) != screen || !nextToText) {
        ADD_FAILURE() << "neither text nor outline at " << x << "," << y;
        return changed;
      }
    }
  }
  return changed;
}

std::vector<std::uint32_t> CopyOf(const ScreenPicture& picture) {
  return {picture.Bits(), picture.Bits() + kScreenWidth * kScreenHeight};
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
    block.ChannelNumbers[ch] = ch + 1;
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
  // "CH1 " before the lines, an outline column on the left (the right's is the last blank).
  EXPECT_EQ(block.Right - block.Left, TextWidth(4 + kMeasurementColumns) + 1);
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
  const std::vector<std::uint32_t> before = CopyOf(guarded.picture);
  MeasurementBlock block = SomeMeasurements(2);
  block.Magnified = true;
  block.Note = 0x00ABCDEF;
  RenderMeasurements(guarded.picture, block, true, kOverlay.Screen);
  EXPECT_TRUE(guarded.GuardsIntact());
  const int changed =
      ChangedToTextAndOutlineOnly(before, guarded.picture, kOverlay.Screen, [&](std::uint32_t c) {
        return c == kOverlay.CH1Pen || c == kOverlay.CH2Pen || c == block.Note;
      });
  EXPECT_GT(changed, 100);
}

// The strips run where a clipped trace lies, along the top and bottom edges: it must show
// between the texts, which must read on a dark screen as on a light one.
TEST(OverlayRenderer, ReadoutsHideNoTraceBeyondTheirOutlineAndReadOnDarkAndLightScreens) {
  for (const ScreenColors& screen : {kColors, kLightScreen}) {
    SCOPED_TRACE(testing::Message() << "screen " << std::hex << screen.Screen);
    GuardedPicture guarded;
    DrawScreen(guarded.picture, screen);
    const std::vector<std::uint32_t> before = CopyOf(guarded.picture);
    // Pens of their own, so that a text's pixels tell from the traces' and read back.
    const OverlayColors colors{screen.Screen, ReadableTextColor(screen.Screen, kBody), 0x000080FF,
                               0x00FF8000};
    const ReadoutTexts texts = SomeReadouts();
    constexpr int kLevel = 125;
    RenderReadouts(guarded.picture, texts, kLevel, 1, colors);
    EXPECT_TRUE(guarded.GuardsIntact());
    const std::uint32_t inks[] = {colors.Text, colors.CH1Pen, colors.CH2Pen};
    const int changed = ChangedToTextAndOutlineOnly(
        before, guarded.picture, screen.Screen,
        [&](std::uint32_t c) { return c == inks[0] || c == inks[1] || c == inks[2]; });
    EXPECT_GT(changed, 400);

    // The clipped trace's rows within the strips.
    const auto tracePixels = [&](const ScreenPicture& picture, int firstRow, int lastRow) {
      int count = 0;
      for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = 0; x < TriggerMarkArea(kLevel).Left; ++x) {
          count += picture.ColorAt(x, y) == screen.CH2Pen ? 1 : 0;
        }
      }
      return count;
    };
    ScreenPicture plain;
    DrawScreen(plain, screen);
    const int top = TopStrip().Top;
    const int bottom = BottomStrip().Bottom - 1;
    constexpr int kEdgeRows = 6;
    ASSERT_GT(tracePixels(plain, top, top + kEdgeRows), 100);
    ASSERT_GT(tracePixels(plain, bottom - kEdgeRows, bottom), 100);
    // A band of background would leave none of them; outlined texts hide only their own cells.
    EXPECT_GT(tracePixels(guarded.picture, top, top + kEdgeRows), 100);
    EXPECT_GT(tracePixels(guarded.picture, bottom - kEdgeRows, bottom), 100);

    // Each text reads back in its place: channels from the left, the rest up to the mark.
    const int rightEnd = TriggerMarkArea(kLevel).Left - 2;  // the mark's columns and a gap
    const auto rightAligned = [&](const FixedText& text) {
      return rightEnd - TextWidth(text.Size()) + 1;
    };
    const int topText = TopStrip().Top + 1;
    const int bottomText = BottomStrip().Top + 1;
    EXPECT_EQ(ReadText(guarded.picture, 1, topText, texts.Ch1.Size(), colors.CH1Pen),
              texts.Ch1.View());
    EXPECT_EQ(
        ReadText(guarded.picture, 1 + TextWidth(14), topText, texts.Ch2.Size(), colors.CH2Pen),
        texts.Ch2.View());
    EXPECT_EQ(ReadText(guarded.picture, rightAligned(texts.Trigger), topText, texts.Trigger.Size(),
                       colors.Text),
              texts.Trigger.View());
    EXPECT_EQ(ReadText(guarded.picture, 1, bottomText, texts.Time.Size(), colors.Text),
              texts.Time.View());
    EXPECT_EQ(ReadText(guarded.picture, rightAligned(texts.Line), bottomText, texts.Line.Size(),
                       colors.Text),
              texts.Line.View());
  }
}

struct BlockCase {
  const char* What;
  std::vector<int> Numbers;  ///< the channels shown, in the block's order
  bool Magnified;
  bool Readouts;
};

// Each channel's lines carry its name before the first of them, in its colour, and the tallest
// and widest block stays within the picture, left of the trigger mark.
TEST(OverlayRenderer, MeasurementBlocksNameTheirChannelsAndFitTheScreen) {
  const BlockCase cases[] = {
      {"CH1 alone", {1}, false, false},
      {"CH2 alone takes the first block", {2}, false, true},
      {"both", {1, 2}, false, false},
      {"both under the magnifier's note and the readouts", {1, 2}, true, true},
  };
  constexpr std::uint32_t kPens[] = {0x000080FF, 0x00FF8000};
  constexpr std::uint32_t kNote = 0x00ABCDEF;
  for (const BlockCase& row : cases) {
    SCOPED_TRACE(row.What);
    GuardedPicture guarded;
    RenderGrid(guarded.picture, kColors);
    const std::vector<std::uint32_t> before = CopyOf(guarded.picture);
    MeasurementBlock block = SomeMeasurements(static_cast<int>(row.Numbers.size()));
    for (std::size_t i = 0; i < row.Numbers.size(); ++i) {
      block.ChannelNumbers[i] = row.Numbers[i];
      block.Colors[i] = kPens[row.Numbers[i] - 1];
    }
    block.Magnified = row.Magnified;
    block.Note = kNote;
    RenderMeasurements(guarded.picture, block, row.Readouts, kColors.Screen);
    EXPECT_TRUE(guarded.GuardsIntact());

    const int rows = block.Channels * kMeasurementLines + (row.Magnified ? 1 : 0);
    const ScreenArea area = MeasurementArea(rows, row.Readouts);
    EXPECT_GE(area.Left, 0);
    EXPECT_LT(area.Right, TriggerMarkArea(0).Left);
    EXPECT_LE(area.Bottom, BottomStrip().Top);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (guarded.picture.Bits()[y * kScreenWidth + x] == before[y * kScreenWidth + x]) continue;
        ASSERT_TRUE(area.Contains(x, y)) << x << "," << y;
      }
    }

    const int left = area.Left + 1;
    int top = area.Top + 1;
    if (row.Magnified) {
      const std::string note = ReadText(guarded.picture, left, top, 4 + kMeasurementColumns, kNote);
      EXPECT_EQ(note, "    x5 Mag.: the part shown");
      top += kCellHeight;
    }
    for (std::size_t i = 0; i < row.Numbers.size(); ++i) {
      const std::uint32_t pen = kPens[row.Numbers[i] - 1];
      for (int line = 0; line < kMeasurementLines; ++line) {
        const std::string label = line == 0 ? "CH" + std::to_string(row.Numbers[i]) + " " : "    ";
        EXPECT_EQ(ReadText(guarded.picture, left, top, 4 + kMeasurementColumns, pen),
                  label + std::string(block.Lines[i][line].View()))
            << "block " << i << ", line " << line;
        top += kCellHeight;
      }
    }
  }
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
