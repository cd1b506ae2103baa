// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/ScaledScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scope/ScreenRenderer.h"

namespace scope {

namespace {

using PlaceOf = int (*)(int place, int size);

/// Device pixels d0..d1-1 show picture pixels p0..p1-1, each the one nearest its centre. With no
/// picture pixel between two tick places the earlier place (p0 - 1) fills the gap.
void SpreadGap(std::vector<int>& map, int d0, int d1, int p0, int p1) {
  const int gap = d1 - d0;
  const int pixels = p1 - p0;
  for (int k = 0; k < gap; ++k) {
    map[static_cast<std::size_t>(d0 + k)] =
        pixels > 0 ? p0 + (2 * k + 1) * pixels / (2 * gap) : std::max(p0 - 1, 0);
  }
}

/// One axis: the tick places 0..places at the places a screen of the device's size has for
/// lines `lineWidth` wide, each place `lineWidth` device pixels, the gaps spread between them.
void MapAxis(std::vector<int>& map, int pictureSize, int deviceSize, int lineWidth, int places,
             PlaceOf placeOf) {
  map.resize(static_cast<std::size_t>(deviceSize));
  if (deviceSize <= 0) return;
  lineWidth = std::min(lineWidth, deviceSize);
  // Line i covers device pixels q .. q + lineWidth - 1 with q = placeOf(i, D - lineWidth + 1),
  // so the last line ends flush with the device's last pixel as the picture's does.
  const int lineSpan = deviceSize - lineWidth + 1;
  int deviceEnd = 0;  // first device pixel after the last line mapped
  int pictureNext = 0;
  for (int i = 0; i <= places; ++i) {
    const int p = placeOf(i, pictureSize);
    const int q = std::max(placeOf(i, lineSpan), deviceEnd);
    SpreadGap(map, deviceEnd, q, pictureNext, p);
    const int end = std::min(q + lineWidth, deviceSize);
    for (int d = q; d < end; ++d) map[static_cast<std::size_t>(d)] = p;
    deviceEnd = std::max(end, deviceEnd);
    pictureNext = p + 1;
  }
  SpreadGap(map, deviceEnd, deviceSize, pictureNext, pictureSize);
}

/// Device pixels whose picture pixel lies in from..to, by the monotone map; first > last if none.
void DeviceSpan(const std::vector<int>& map, int from, int to, int& first, int& last) {
  first = static_cast<int>(std::lower_bound(map.begin(), map.end(), from) - map.begin());
  last = static_cast<int>(std::upper_bound(map.begin(), map.end(), to) - map.begin()) - 1;
}

/// Picture pixels all of whose device pixels lie in first..last; from > to if none.
void PictureSpan(const std::vector<int>& map, int first, int last, int& from, int& to) {
  const int size = static_cast<int>(map.size());
  first = std::max(first, 0);
  last = std::min(last, size - 1);
  if (first > last) {
    from = 1;
    to = 0;
    return;
  }
  from = map[static_cast<std::size_t>(first)];
  to = map[static_cast<std::size_t>(last)];
  // A pixel that goes on past either end is only partly inside.
  if (first > 0 && map[static_cast<std::size_t>(first - 1)] == from) ++from;
  if (last < size - 1 && map[static_cast<std::size_t>(last + 1)] == to) --to;
}

}  // namespace

int GraticuleLineWidth(double scale) {
  return std::max(1, static_cast<int>(std::floor(scale + 0.5)));
}

void ScaledScreen::Fit(int width, int height, int lineWidth) {
  lineWidth_ = std::max(lineWidth, 1);
  MapAxis(columns_, kScreenWidth, std::max(width, 0), lineWidth_, kTickPlacesAcross, GraticuleX);
  MapAxis(rows_, kScreenHeight, std::max(height, 0), lineWidth_, kTickPlacesDown, GraticuleY);
}

DeviceArea ScaledScreen::DeviceAreaOf(const PictureArea& area) const {
  if (area.Empty() || area.Top > area.Bottom) return {0, 0, -1, -1};
  DeviceArea device{};
  DeviceSpan(columns_, area.Left, area.Right, device.Left, device.Right);
  DeviceSpan(rows_, area.Top, area.Bottom, device.Top, device.Bottom);
  return device;
}

PictureArea ScaledScreen::PictureWithin(const DeviceArea& area) const {
  if (area.Empty()) return PictureArea::None();
  PictureArea picture{};
  PictureSpan(columns_, area.Left, area.Right, picture.Left, picture.Right);
  PictureSpan(rows_, area.Top, area.Bottom, picture.Top, picture.Bottom);
  if (picture.Left > picture.Right || picture.Top > picture.Bottom) return PictureArea::None();
  return picture;
}

void ScaledScreen::Draw(const ScreenPicture& picture, const DeviceArea& area, std::uint32_t* device,
                        int stride) const {
  const int left = std::max(area.Left, 0);
  const int right = std::min(area.Right, Width() - 1);
  const int top = std::max(area.Top, 0);
  const int bottom = std::min(area.Bottom, Height() - 1);
  if (left > right || top > bottom) return;
  const std::uint32_t* pixels = picture.Bits();
  const std::size_t rowBytes = static_cast<std::size_t>(right - left + 1) * sizeof(std::uint32_t);
  for (int y = top; y <= bottom; ++y) {
    std::uint32_t* out = device + static_cast<std::size_t>(y) * stride;
    // A device row showing the same picture row as the one above is a copy of it.
    if (y > top && SourceRow(y) == SourceRow(y - 1)) {
      std::memcpy(out + left, out - stride + left, rowBytes);
      continue;
    }
    const std::uint32_t* in = pixels + static_cast<std::size_t>(SourceRow(y)) * kScreenWidth;
    for (int x = left; x <= right; ++x) out[x] = in[columns_[static_cast<std::size_t>(x)]];
  }
}

}  // namespace scope
