// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/XyRenderer.h"

#include <algorithm>

#include "scope/Measurements.h"
#include "scope/ScreenRenderer.h"

namespace scope {

std::int32_t XyLevelToX(std::int32_t level) {
  // Levels are free 32-bit numbers; those far off the screen stay far off it without overflow.
  const std::int32_t clamped = std::clamp(level, -2 * kTopLevel, 2 * kTopLevel);
  return SampleToX(clamped - kBottomLevel);
}

std::int32_t XyLevelToY(std::int32_t level) {
  return LevelToY(level);
}

void RenderXy(ScreenPicture& picture, ChannelSamples ch1, ChannelSamples ch2, std::uint32_t pen) {
  if (ch1.Levels == nullptr || ch2.Levels == nullptr) return;
  const int count = std::min(ch1.Count, ch2.Count);
  if (count <= 0) return;
  picture.SetPenColor(pen);
  picture.MoveTo(XyLevelToX(ch1.Levels[0]), XyLevelToY(ch2.Levels[0]));
  for (int i = 1; i < count; ++i)
    picture.LineTo(XyLevelToX(ch1.Levels[i]), XyLevelToY(ch2.Levels[i]));
  // The last point, which LineTo leaves unpainted (and the only one of a still pair).
  const int x = XyLevelToX(ch1.Levels[count - 1]);
  const int y = XyLevelToY(ch2.Levels[count - 1]);
  picture.MoveTo(x, y);
  picture.LineTo(x + 1, y);
}

}  // namespace scope
