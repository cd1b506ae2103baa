// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/CornerMark.h"

#include "scope/BitmapFont.h"

namespace scope {

namespace {

constexpr int kOutline = 1;
/// Blank columns between a text and the trigger mark's columns, as the readouts keep.
constexpr int kGapBeforeTriggerMark = 2;

}  // namespace

ScreenArea CornerMarkArea(std::size_t length, int row, bool belowTopStrip) {
  const int textsEnd = TriggerMarkArea(0).Left - kGapBeforeTriggerMark;
  const int top = (belowTopStrip ? TopStrip().Bottom : 0) + row * kCellHeight;
  // The last cell's blank column stays inside the text's end; the outline goes round the glyphs.
  const int left = textsEnd - TextWidth(length) + 1;
  return {left - kOutline, top, textsEnd + kOutline, top + kCellHeight + 2 * kOutline};
}

void RenderCornerMark(ScreenPicture& picture, std::string_view text, int row, bool belowTopStrip,
                      std::uint32_t color, std::uint32_t screen) {
  const ScreenArea area = CornerMarkArea(text.size(), row, belowTopStrip);
  DrawOutlinedText(picture, area.Left + kOutline, area.Top + kOutline, text, color, screen);
}

}  // namespace scope
