#include "scope/OverlayRenderer.h"

#include <cstdlib>

#include "scope/BitmapFont.h"

namespace scope {

namespace {

constexpr int kMargin = 1;                           ///< background around the texts
constexpr int kStripHeight = kCellHeight + kMargin;  ///< glyph rows, a blank row above and below
constexpr int kChannelColumns = 14;                  ///< "CH1 13.3mV AC" and a blank
constexpr int kMarkHalfHeight = 3;
constexpr int kMarkWidth = 4;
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

void Fill(ScreenPicture& picture, const ScreenArea& area, std::uint32_t color) {
  picture.SetBrushColor(color);
  picture.FillRect(area.Left, area.Top, area.Right, area.Bottom);
}

int RightAligned(std::size_t length) {
  return kScreenWidth - kMargin - TextWidth(length) + 1;  // the last cell's blank column is off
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

ScreenArea MeasurementArea(int channels, bool belowTopStrip) {
  const int top = belowTopStrip ? kStripHeight : 0;
  return {RightAligned(kMeasurementColumns) - kMargin, top, kScreenWidth,
          top + kMargin + channels * kMeasurementLines * kCellHeight};
}

void RenderReadouts(ScreenPicture& picture, const ReadoutTexts& texts, int trigLevelPosition,
                    int trigSourceIndex, const OverlayColors& colors) {
  const ScreenArea top = TopStrip();
  Fill(picture, top, colors.Screen);
  const int topText = top.Top + kMargin;
  DrawText(picture, kMargin, topText, texts.Ch1.View(), colors.CH1Pen);
  DrawText(picture, kMargin + TextWidth(kChannelColumns), topText, texts.Ch2.View(), colors.CH2Pen);
  DrawText(picture, RightAligned(texts.Trigger.Size()), topText, texts.Trigger.View(), colors.Text);

  const ScreenArea bottom = BottomStrip();
  Fill(picture, bottom, colors.Screen);
  const int bottomText = bottom.Top + kMargin;
  DrawText(picture, kMargin, bottomText, texts.Time.View(), colors.Text);
  DrawText(picture, RightAligned(texts.Line.Size()), bottomText, texts.Line.View(), colors.Text);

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
  const ScreenArea area = MeasurementArea(block.Channels, belowTopStrip);
  Fill(picture, area, screen);
  int y = area.Top + kMargin;
  for (int channel = 0; channel < block.Channels && channel < 2; ++channel) {
    for (const FixedText& line : block.Lines[channel]) {
      DrawText(picture, area.Left + kMargin, y, line.View(), block.Colors[channel]);
      y += kCellHeight;
    }
  }
}

}  // namespace scope
