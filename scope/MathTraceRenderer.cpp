// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/MathTraceRenderer.h"

#include <algorithm>

#include "scope/BitmapFont.h"
#include "scope/ScreenRenderer.h"

namespace scope {

namespace {

constexpr std::int32_t kTimePositions = 250;  ///< across the full width
constexpr int kMagnifyStep = 5;
constexpr int kLabelLeft = 2;
constexpr int kLabelGap = 2;  ///< rows between the label and the trace

}  // namespace

void RenderMathTrace(ScreenPicture& picture, ChannelSamples math, bool magnify, int magnifyStart,
                     std::uint32_t pen) {
  const int start = magnify ? magnifyStart : 0;
  const int step = magnify ? kMagnifyStep : 1;
  if (math.Levels == nullptr || start < 0 || start >= math.Count) return;
  picture.SetPenColor(pen);
  picture.MoveTo(SampleToX(0), LevelToY(math.Levels[start]));
  for (int k = 1; start + k < math.Count && k * step <= kTimePositions; ++k) {
    picture.LineTo(SampleToX(k * step), LevelToY(math.Levels[start + k]));
  }
}

void RenderMathLabel(ScreenPicture& picture, ChannelSamples math, int firstSample,
                     std::string_view label, std::uint32_t pen, std::uint32_t screen) {
  if (math.Levels == nullptr || firstSample < 0 || firstSample >= math.Count) return;
  const int row = LevelToY(math.Levels[firstSample]);
  // Above the trace, or below it where it runs along the top.
  const int above = row - kLabelGap - kCellHeight;
  const int top = above >= 0 ? above : row + kLabelGap + 1;
  DrawOutlinedText(picture, kLabelLeft, std::clamp(top, 0, kScreenHeight - kCellHeight), label, pen,
                   screen);
}

}  // namespace scope
