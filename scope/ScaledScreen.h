// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scope screen on a display scaled by a factor that is not whole (125 %, 150 %): the picture
// laid over the device's pixels so that the graticule stays even. A plain stretch gives one
// picture line two device pixels here and one there; instead every tick place of the graticule
// (GraticuleX, GraticuleY) is given the same number of device pixels, at the place the graticule
// would have on a screen of the device's size, and the picture pixels between two tick places
// are spread over the device pixels between them, each device pixel showing the nearest.

#include <cstdint>
#include <vector>

#include "scope/ScreenPicture.h"

namespace scope {

/// Device pixels Left..Right, Top..Bottom, all included; none when Left > Right or Top > Bottom.
struct DeviceArea {
  int Left;
  int Top;
  int Right;
  int Bottom;
  bool Empty() const { return Left > Right || Top > Bottom; }
};

/// How many device pixels wide a graticule line is at `scale` device pixels per picture pixel:
/// one picture pixel's width rounded, halves up, and at least 1.
int GraticuleLineWidth(double scale);

class ScaledScreen {
 public:
  /// Lays the picture over `width` x `height` device pixels with graticule lines `lineWidth`
  /// wide. Allocates only when the device grows past every size fitted before.
  void Fit(int width, int height, int lineWidth);
  int Width() const { return static_cast<int>(columns_.size()); }
  int Height() const { return static_cast<int>(rows_.size()); }
  int LineWidth() const { return lineWidth_; }

  /// The picture column device column `x` shows (0 <= x < Width()); the same for rows.
  int SourceColumn(int x) const { return columns_[static_cast<std::size_t>(x)]; }
  int SourceRow(int y) const { return rows_[static_cast<std::size_t>(y)]; }

  /// The device pixels that show some pixel of `area` of the picture.
  DeviceArea DeviceAreaOf(const PictureArea& area) const;
  /// The picture pixels all of whose device pixels lie in `area` (device pixels of the fit).
  PictureArea PictureWithin(const DeviceArea& area) const;

  /// Writes `area` of the device pixels (clipped to the fit) from `picture` into `device`, a
  /// buffer of Height() rows of `stride` pixels each.
  void Draw(const ScreenPicture& picture, const DeviceArea& area, std::uint32_t* device,
            int stride) const;

 private:
  std::vector<int> columns_;  ///< the picture column of each device column
  std::vector<int> rows_;     ///< the picture row of each device row
  int lineWidth_ = 1;
};

}  // namespace scope
