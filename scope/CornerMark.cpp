// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/CornerMark.h"

#include "scope/BitmapFont.h"

namespace scope {

namespace {

constexpr int kOutline = 1;

}  // namespace

ScreenArea CornerMarkArea(std::size_t length, int row, bool belowTopStrip) {
  const int top = (belowTopStrip ? TopStrip().Bottom : 0) + row * kCellHeight;
  // The glyphs start a column in, for the outline; the last cell's blank column takes the outline
  // on the right.
  return {0, top, kOutline + TextWidth(length), top + kCellHeight + 2 * kOutline};
}

void RenderCornerMark(ScreenPicture& picture, std::string_view text, int row, bool belowTopStrip,
                      std::uint32_t color, std::uint32_t screen) {
  const ScreenArea area = CornerMarkArea(text.size(), row, belowTopStrip);
  DrawOutlinedText(picture, area.Left + kOutline, area.Top + kOutline, text, color, screen);
}

}  // namespace scope
