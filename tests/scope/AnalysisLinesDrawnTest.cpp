// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis functions' part of the measurement block as drawn: the note over the lines and
// the extra lines after each channel's, in its colour, the whole block within the screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scope/BitmapFont.h"
#include "scope/OverlayRenderer.h"
#include "scope/ScreenRenderer.h"
#include "tests/scope/GuardedPicture.h"

using namespace scope;

namespace {

constexpr ScreenColors kColors{0x00400000, 0x00000080, 0x0000FFFF, 0x00FFFF00};
constexpr std::uint32_t kPens[] = {0x000080FF, 0x00FF8000};
constexpr std::uint32_t kNote = 0x00ABCDEF;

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

/// Both channels with their three lines and `extra` lines each, "E<channel><line>" padded.
MeasurementBlock BlockWith(int extra, std::string_view tag, bool magnified) {
  MeasurementBlock block{};
  for (int ch = 0; ch < 2; ++ch) {
    for (int line = 0; line < kMeasurementLines; ++line) {
      block.Lines[ch][line].Append("line ");
      block.Lines[ch][line].Append(static_cast<char>('0' + line));
      block.Lines[ch][line].PadTo(kMeasurementColumns);
    }
    for (int line = 0; line < extra; ++line) {
      FixedText& text = block.Extra[ch][line];
      text.Append('E');
      text.Append(static_cast<char>('1' + ch));
      text.Append(static_cast<char>('0' + line));
      text.PadTo(kMeasurementColumns);
    }
    block.Colors[ch] = kPens[ch];
    block.ChannelNumbers[ch] = ch + 1;
  }
  block.Channels = 2;
  block.ExtraLines = extra;
  block.Tag.Append(tag);
  block.Magnified = magnified;
  block.Note = kNote;
  return block;
}

TEST(AnalysisLinesDrawn, TheNoteAndTheExtraLinesFollowTheChannelsLinesAndFitTheScreen) {
  struct Case {
    const char* What;
    int Extra;
    const char* Tag;
    bool Magnified;
  };
  const Case cases[] = {
      {"statistics", 2, "stat 37", false},
      {"every line, magnified", MeasurementBlock::kMostExtraLines, "avg 5/16 stat 37", true},
      {"a note alone", 0, "avg 64", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    GuardedPicture guarded;
    RenderGrid(guarded.picture, kColors);
    const std::vector<std::uint32_t> before(guarded.picture.Bits(),
                                            guarded.picture.Bits() + kScreenWidth * kScreenHeight);
    const MeasurementBlock block = BlockWith(c.Extra, c.Tag, c.Magnified);
    RenderMeasurements(guarded.picture, block, true, kColors.Screen);
    EXPECT_TRUE(guarded.GuardsIntact());

    const int rows = 2 * (kMeasurementLines + c.Extra) + 1 + (c.Magnified ? 1 : 0);
    const ScreenArea area = MeasurementArea(rows, true);
    EXPECT_LE(area.Bottom, BottomStrip().Top);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (guarded.picture.Bits()[y * kScreenWidth + x] == before[y * kScreenWidth + x]) continue;
        ASSERT_TRUE(area.Contains(x, y)) << x << "," << y;
      }
    }
    const int left = area.Left + 1;
    const int width = 4 + kMeasurementColumns;
    int top = area.Top + 1 + (c.Magnified ? kCellHeight : 0);
    // The note, right-aligned as the magnifier's.
    const std::string tag = c.Tag;
    EXPECT_EQ(ReadText(guarded.picture, left, top, width, kNote),
              std::string(width - tag.size(), ' ') + tag);
    top += kCellHeight;
    for (int ch = 0; ch < 2; ++ch) {
      top += kMeasurementLines * kCellHeight;
      for (int line = 0; line < c.Extra; ++line) {
        EXPECT_EQ(ReadText(guarded.picture, left, top, width, kPens[ch]),
                  "    " + std::string(block.Extra[ch][line].View()))
            << "channel " << ch << ", line " << line;
        top += kCellHeight;
      }
    }
    EXPECT_EQ(top, area.Bottom - 1);
  }
}

TEST(AnalysisLinesDrawn, ABlockWithoutThemDrawsAsBefore) {
  // Extra lines beyond the count given and an empty note draw nothing.
  MeasurementBlock plain = BlockWith(0, "", false);
  MeasurementBlock unused = plain;
  unused.Extra[0][0].Append("never drawn");
  EXPECT_TRUE(plain == unused);
  GuardedPicture a;
  GuardedPicture b;
  RenderMeasurements(a.picture, plain, false, kColors.Screen);
  RenderMeasurements(b.picture, unused, false, kColors.Screen);
  EXPECT_TRUE(std::equal(a.picture.Bits(), a.picture.Bits() + kScreenWidth * kScreenHeight,
                         b.picture.Bits()));
  unused.ExtraLines = 1;
  EXPECT_FALSE(plain == unused);
  MeasurementBlock tagged = plain;
  tagged.Tag.Append("avg 4");
  EXPECT_FALSE(plain == tagged);
}

}  // namespace
