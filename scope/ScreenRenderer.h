// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Geometry and drawing of the scope screen: graticule and traces into a ScreenPicture.

#include <cstdint>

#include "scope/SampleStore.h"
#include "scope/ScreenPicture.h"

namespace scope {

struct ScreenColors {
  std::uint32_t Screen;  ///< background, 0x00BBGGRR
  std::uint32_t Grid;
  std::uint32_t CH1Pen;
  std::uint32_t CH2Pen;
  bool operator==(const ScreenColors&) const = default;
};

/// Which traces are drawn, and how.
struct TraceView {
  bool ShowCh1;      ///< channel 1 is drawn
  bool ShowCh2;      ///< channel 2 is drawn
  bool Magnify;      ///< the x5 magnifier is on
  int MagnifyStart;  ///< first slot drawn when magnified, 0..198
};

/// 312 * s / 250 rounded to nearest, halves away from zero.
std::int32_t SampleToX(std::int32_t s);
/// 125 - v: level +125 at row 0, 0 at row 125, -125 at row 250.
std::int32_t LevelToY(std::int32_t v);

constexpr int kTickPlacesAcross = 50;  ///< minor tick places across; every fifth a division line
constexpr int kTickPlacesDown = 40;    ///< minor tick places down; every fifth a division line
constexpr int kTicksPerDivision = 5;
/// Column of tick place i (0..kTickPlacesAcross) across a screen `width` pixels wide:
/// (width - 1) * i / 50, rounded down.
int GraticuleX(int i, int width = kScreenWidth);
/// Row of tick place i (0..kTickPlacesDown) down a screen `height` pixels high.
int GraticuleY(int i, int height = kScreenHeight);

/// Background and the 10 x 8 graticule with minor ticks on the centre axes, over the whole picture.
void RenderGrid(ScreenPicture& picture, const ScreenColors& colors);
/// The grid for the colours last asked for, drawn once and copied after that: the same pixels and
/// the same drawing state as RenderGrid leaves. Only what was drawn over the grid since it was
/// last copied into the picture is copied again.
class CachedGrid {
 public:
  /// The grid into `picture`, keeping its layers when told (ScreenPicture::RestoreBase).
  void Render(ScreenPicture& picture, const ScreenColors& colors, bool keepLayers = false);
  /// The grid within `area` only, the layers kept and drawing clipped to it until
  /// ScreenPicture::EndClip() (ScreenPicture::RestoreBaseWithin); the whole of it when the colours
  /// changed.
  void RenderWithin(ScreenPicture& picture, const ScreenColors& colors, const PictureArea& area);

 private:
  /// Draws the grid again when the colours changed; the key that names it.
  std::uint64_t Update(const ScreenColors& colors);

  ScreenPicture grid_;
  ScreenColors colors_{};
  bool drawn_ = false;
};

/// Sets both Visible flags from the view, then draws the visible channels (channel 2 last) up to
/// the slot below each channel's LastIndex.
void RenderTraces(ScreenPicture& picture, SampleStore& store, const TraceView& view,
                  const ScreenColors& colors);

}  // namespace scope
