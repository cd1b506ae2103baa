// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/ScreenRenderer.h"

#include <algorithm>
#include <limits>

namespace scope {

namespace {

constexpr int kVerticalDivisions = kTickPlacesAcross / kTicksPerDivision;
constexpr int kHorizontalDivisions = kTickPlacesDown / kTicksPerDivision;
constexpr int kTickBefore = 2;  ///< a minor tick covers centre - 2 .. centre + 2
constexpr int kTickAfter = 3;   ///< (its end point, centre + 3, stays unpainted)

constexpr std::int32_t kTimePositions = 250;  ///< time positions 0..250 span the full width
constexpr std::int32_t kCentreRow = 125;      ///< level 0
constexpr int kMagnifyStep = 5;

struct TraceWindow {
  int start;
  int step;
};

void DrawChannelTrace(ScreenPicture& picture, const ChannelBuffer& channel, TraceWindow window) {
  // A start outside the slots (never from the slider, whose range is 0..198) draws nothing rather
  // than reading outside the buffer; so does one at or above LastIndex, as the loop would.
  if (window.start < 0 || window.start >= kSlotsPerChannel) return;
  picture.MoveTo(SampleToX(0), LevelToY(channel.Samples[window.start]));
  for (int k = 0;; ++k) {
    const int i = window.start + k;
    const std::int32_t s = k * window.step;
    if (i >= channel.LastIndex || s > kTimePositions || i >= kSlotsPerChannel) break;
    picture.LineTo(SampleToX(s), LevelToY(channel.Samples[i]));
  }
}

}  // namespace

std::int32_t SampleToX(std::int32_t s) {
  constexpr std::int64_t kWidth = kScreenWidth;
  const std::int64_t scaled = kWidth * s;
  const std::int64_t half = kTimePositions / 2;
  const std::int64_t x =
      scaled >= 0 ? (scaled + half) / kTimePositions : -((-scaled + half) / kTimePositions);
  return static_cast<std::int32_t>(x);
}

int GraticuleX(int i, int width) {
  return (width - 1) * i / kTickPlacesAcross;
}

int GraticuleY(int i, int height) {
  return (height - 1) * i / kTickPlacesDown;
}

std::int32_t LevelToY(std::int32_t v) {
  // Sample values are free 32-bit numbers; saturate rather than overflow at the extremes.
  const std::int64_t y = std::int64_t{kCentreRow} - v;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      y, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void RenderGrid(ScreenPicture& picture, const ScreenColors& colors) {
  constexpr int w = kScreenWidth;
  constexpr int h = kScreenHeight;

  picture.SetBrushColor(colors.Screen);
  picture.FillRect(0, 0, w, h);
  picture.SetPenColor(colors.Grid);

  for (int i = 0; i <= kVerticalDivisions; ++i) {
    const int x = GraticuleX(i * kTicksPerDivision);
    picture.MoveTo(x, 0);
    picture.LineTo(x, h);
  }

  const int cy = (h - 1) / 2;
  for (int i = 0; i <= kTickPlacesAcross; ++i) {
    const int x = GraticuleX(i);
    picture.MoveTo(x, cy - kTickBefore);
    picture.LineTo(x, cy + kTickAfter);
  }

  for (int i = 0; i <= kHorizontalDivisions; ++i) {
    const int y = GraticuleY(i * kTicksPerDivision);
    picture.MoveTo(0, y);
    picture.LineTo(w - 1, y);
  }

  const int cx = (w - 1) / 2;
  for (int i = 0; i <= kTickPlacesDown; ++i) {
    const int y = GraticuleY(i);
    picture.MoveTo(cx - kTickBefore, y);
    picture.LineTo(cx + kTickAfter, y);
  }
}

std::uint64_t CachedGrid::Update(const ScreenColors& colors) {
  // The grid sets every part of the drawing state, so a copy stands for drawing it again.
  if (!drawn_ || colors.Screen != colors_.Screen || colors.Grid != colors_.Grid) {
    RenderGrid(grid_, colors);
    colors_ = colors;
    drawn_ = true;
  }
  // The grid depends on these two colours alone, so they name it; the top bit keeps it from 0.
  constexpr std::uint64_t kNamed = std::uint64_t{1} << 63;
  return kNamed | std::uint64_t{colors_.Screen & 0xFFFFFFu} << 24 | (colors_.Grid & 0xFFFFFFu);
}

void CachedGrid::Render(ScreenPicture& picture, const ScreenColors& colors, bool keepLayers) {
  picture.RestoreBase(grid_, Update(colors), keepLayers);
}

void CachedGrid::RenderWithin(ScreenPicture& picture, const ScreenColors& colors,
                              const PictureArea& area) {
  picture.RestoreBaseWithin(grid_, Update(colors), area);
}

void RenderTraces(ScreenPicture& picture, SampleStore& store, const TraceView& view,
                  const ScreenColors& colors) {
  store.Ch1.Visible = view.ShowCh1 ? 1 : 0;
  store.Ch2.Visible = view.ShowCh2 ? 1 : 0;

  const TraceWindow window =
      view.Magnify ? TraceWindow{view.MagnifyStart, kMagnifyStep} : TraceWindow{0, 1};

  if (store.Ch1.Visible != 0) {
    picture.SetPenColor(colors.CH1Pen);
    DrawChannelTrace(picture, store.Ch1, window);
  }
  // Channel 2 last, so it lies on top where the traces cross.
  if (store.Ch2.Visible != 0) {
    picture.SetPenColor(colors.CH2Pen);
    DrawChannelTrace(picture, store.Ch2, window);
  }
}

}  // namespace scope
