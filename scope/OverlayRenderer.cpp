// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/OverlayRenderer.h"

#include <cstdlib>

#include "scope/BitmapFont.h"

namespace scope {

namespace {

constexpr int kMargin = 1;                           ///< the outline around the texts
constexpr int kStripHeight = kCellHeight + kMargin;  ///< glyph rows and their outline
constexpr int kChannelColumns = 14;                  ///< "CH1 13.3mV AC" and a blank
constexpr int kMarkHalfHeight = 3;
constexpr int kMarkWidth = 4;
/// Texts end this far from the right edge: the trigger mark's columns and a gap, so that the mark
/// never touches a text at any level.
constexpr int kRightOfTexts = kMarkWidth + 2;
constexpr std::string_view kMagnifiedNote = "x5 Mag.: the part shown";
/// "CH1 " before a channel's first measurement line, blanks before the others.
constexpr int kLabelColumns = 4;
constexpr int kBlockColumns = kLabelColumns + kMeasurementColumns;
constexpr std::string_view kChannelLabels[] = {"CH1", "CH2"};
constexpr int kLeastContrast = 96;  ///< of luma, 0..255
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kBlack = 0x00000000;

int Luma(std::uint32_t color) {
  // 0x00BBGGRR
  const int red = static_cast<int>(color & 0xFF);
  const int green = static_cast<int>(color >> 8 & 0xFF);
  const int blue = static_cast<int>(color >> 16 & 0xFF);
  return (299 * red + 587 * green + 114 * blue) / 1000;
}

int RightAligned(std::size_t length) {
  return kScreenWidth - kRightOfTexts - TextWidth(length) + 1;  // the last cell's blank column
}

int MeasurementRows(const MeasurementBlock& block) {
  return block.Channels * kMeasurementLines + (block.Magnified ? 1 : 0);
}

}  // namespace

std::uint32_t ReadableTextColor(std::uint32_t screen, std::uint32_t preferred) {
  if (std::abs(Luma(preferred) - Luma(screen)) >= kLeastContrast) return preferred;
  return Luma(screen) < 128 ? kWhite : kBlack;
}

ScreenArea TopStrip() {
  return {0, 0, kScreenWidth, kStripHeight};
}

ScreenArea BottomStrip() {
  return {0, kScreenHeight - kStripHeight, kScreenWidth, kScreenHeight};
}

ScreenArea TriggerMarkArea(int trigLevelPosition) {
  return {kScreenWidth - kMarkWidth, trigLevelPosition - kMarkHalfHeight, kScreenWidth,
          trigLevelPosition + kMarkHalfHeight + 1};
}

ScreenArea MeasurementArea(int rows, bool belowTopStrip) {
  // The texts' cells, with their one-pixel outline around them.
  const int top = belowTopStrip ? kStripHeight : 0;
  return {RightAligned(kBlockColumns) - kMargin, top, kScreenWidth - kRightOfTexts + kMargin,
          top + 2 * kMargin + rows * kCellHeight};
}

void RenderReadouts(ScreenPicture& picture, const ReadoutTexts& texts, int trigLevelPosition,
                    int trigSourceIndex, const OverlayColors& colors) {
  // Outlined rather than on a band of background: a trace clipped at an edge runs in these rows.
  const std::uint32_t outline = colors.Screen;
  const int topText = TopStrip().Top + kMargin;
  DrawOutlinedText(picture, kMargin, topText, texts.Ch1.View(), colors.CH1Pen, outline);
  DrawOutlinedText(picture, kMargin + TextWidth(kChannelColumns), topText, texts.Ch2.View(),
                   colors.CH2Pen, outline);
  DrawOutlinedText(picture, RightAligned(texts.Trigger.Size()), topText, texts.Trigger.View(),
                   colors.Text, outline);

  const int bottomText = BottomStrip().Top + kMargin;
  DrawOutlinedText(picture, kMargin, bottomText, texts.Time.View(), colors.Text, outline);
  DrawOutlinedText(picture, RightAligned(texts.Line.Size()), bottomText, texts.Line.View(),
                   colors.Text, outline);

  // A small triangle pointing into the screen at the trigger level's row; the source bit of the
  // control frame is set for any index but 0.
  picture.SetBrushColor(trigSourceIndex == 0 ? colors.CH1Pen : colors.CH2Pen);
  for (int dy = -kMarkHalfHeight; dy <= kMarkHalfHeight; ++dy) {
    const int y = trigLevelPosition + dy;
    picture.FillRect(kScreenWidth - kMarkWidth + std::abs(dy), y, kScreenWidth, y + 1);
  }
}

void RenderMeasurements(ScreenPicture& picture, const MeasurementBlock& block, bool belowTopStrip,
                        std::uint32_t screen) {
  if (block.Channels <= 0) return;
  // No patch of background: outlined texts hide no more of the traces than their outline.
  const ScreenArea area = MeasurementArea(MeasurementRows(block), belowTopStrip);
  const int left = area.Left + kMargin;
  int y = area.Top + kMargin;
  if (block.Magnified) {
    DrawOutlinedText(picture, RightAligned(kMagnifiedNote.size()), y, kMagnifiedNote, block.Note,
                     screen);
    y += kCellHeight;
  }
  for (int channel = 0; channel < block.Channels && channel < 2; ++channel) {
    // The colour alone does not say which channel is which: two pens may look alike.
    const int number = block.ChannelNumbers[channel];
    if (number == 1 || number == 2) {
      DrawOutlinedText(picture, left, y, kChannelLabels[number - 1], block.Colors[channel], screen);
    }
    for (const FixedText& line : block.Lines[channel]) {
      DrawOutlinedText(picture, left + TextWidth(kLabelColumns), y, line.View(),
                       block.Colors[channel], screen);
      y += kCellHeight;
    }
  }
}

}  // namespace scope
