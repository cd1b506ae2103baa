// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/ScreenPicture.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace scope {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

/// 0x00BBGGRR (red in the low byte) to the buffer's 0xFFRRGGBB.
std::uint32_t ToPixel(std::uint32_t color) {
  const std::uint32_t red = color & 0xFFu;
  const std::uint32_t green = (color >> 8) & 0xFFu;
  const std::uint32_t blue = (color >> 16) & 0xFFu;
  return kOpaque | (red << 16) | (green << 8) | blue;
}

std::uint32_t FromPixel(std::uint32_t pixel) {
  const std::uint32_t red = (pixel >> 16) & 0xFFu;
  const std::uint32_t green = (pixel >> 8) & 0xFFu;
  const std::uint32_t blue = pixel & 0xFFu;
  return red | (green << 8) | (blue << 16);
}

// Products of two coordinate spans (each up to 2^33) need more than 64 bits.
__extension__ using Wide = __int128;

Wide FloorDiv(Wide num, Wide den) {  // den > 0
  return num >= 0 ? num / den : -((-num + den - 1) / den);
}

Wide CeilDiv(Wide num, Wide den) {  // den > 0
  return -FloorDiv(-num, den);
}

/// The steps t at which start + dir * t lies in low..high (dir is +1 or -1).
void StepsInside(std::int64_t start, int dir, std::int64_t low, std::int64_t high,
                 std::int64_t& first, std::int64_t& last) {
  if (dir > 0) {
    first = low - start;
    last = high - start;
  } else {
    first = start - high;
    last = start - low;
  }
}

}  // namespace

void PictureArea::Add(const PictureArea& other) {
  if (other.Empty()) return;
  if (Empty()) {
    *this = other;
    return;
  }
  Left = std::min(Left, other.Left);
  Top = std::min(Top, other.Top);
  Right = std::max(Right, other.Right);
  Bottom = std::max(Bottom, other.Bottom);
}

ScreenPicture::ScreenPicture() {
  std::fill(std::begin(pixels_), std::end(pixels_), kOpaque);
}

ScreenPicture::ScreenPicture(const ScreenPicture& other) {
  *this = other;
}

ScreenPicture& ScreenPicture::operator=(const ScreenPicture& other) {
  if (this == &other) return *this;
  std::copy(std::begin(other.pixels_), std::end(other.pixels_), std::begin(pixels_));
  brush_ = other.brush_;
  pen_ = other.pen_;
  penX_ = other.penX_;
  penY_ = other.penY_;
  baseKey_ = other.baseKey_;  // what differs from the base is the same as in the source
  sinceBase_ = other.sinceBase_;
  sinceBase_.Add(other.layers_);  // the source's layers are not this picture's
  layers_ = PictureArea::None();
  restored_ = PictureArea::None();
  inLayer_ = false;
  layersKept_ = false;
  sinceRestore_ = PictureArea::None();
  clip_ = PictureArea::Whole();
  dirty_ = PictureArea::Whole();
  return *this;
}

void ScreenPicture::Drawn(const PictureArea& area) {
  dirty_.Add(area);
  if (inLayer_) {
    layers_.Add(area);
  } else {
    sinceBase_.Add(area);
    sinceRestore_.Add(area);
  }
}

bool ScreenPicture::RedrawnAt(int x, int y) const {
  if (x < restored_.Left || x > restored_.Right || y < restored_.Top || y > restored_.Bottom) {
    const int pixel = y * kScreenWidth + x;
    return (drawnOn_[pixel / 64] >> (pixel % 64) & 1u) != 0;
  }
  return true;
}

PictureArea ScreenPicture::LayerRepaintArea() const {
  if (!layersKept_) return PictureArea::Whole();
  PictureArea area = restored_;
  area.Add(sinceRestore_);
  return area;
}

void ScreenPicture::RestoreBase(const ScreenPicture& base, std::uint64_t key, bool keepLayers) {
  layersKept_ = keepLayers && key == baseKey_;
  PictureArea area = key == baseKey_ ? sinceBase_ : PictureArea::Whole();
  if (!layersKept_) {
    area.Add(layers_);
    layers_ = PictureArea::None();
  }
  CopyFromBase(base, area);
  baseKey_ = key;
  sinceBase_ = PictureArea::None();
  clip_ = PictureArea::Whole();
}

void ScreenPicture::RestoreBaseWithin(const ScreenPicture& base, std::uint64_t key,
                                      const PictureArea& area) {
  if (key != baseKey_ || area.Empty()) {
    RestoreBase(base, key, key == baseKey_);
    return;
  }
  layersKept_ = true;
  // Outside the area the picture keeps what was drawn since the base: still to be restored.
  CopyFromBase(base, area);
  clip_ = area;
}

void ScreenPicture::CopyFromBase(const ScreenPicture& base, const PictureArea& area) {
  if (!area.Empty()) {
    const int width = area.Right - area.Left + 1;
    for (int y = area.Top; y <= area.Bottom; ++y) {
      const int start = y * kScreenWidth + area.Left;
      std::copy(base.pixels_ + start, base.pixels_ + start + width, pixels_ + start);
    }
  }
  brush_ = base.brush_;
  pen_ = base.pen_;
  penX_ = base.penX_;
  penY_ = base.penY_;
  dirty_.Add(area);
  restored_ = area;
  sinceRestore_ = PictureArea::None();
  inLayer_ = false;
  if (layersKept_) std::fill(std::begin(drawnOn_), std::end(drawnOn_), 0);
}

void ScreenPicture::SetBrushColor(std::uint32_t color) {
  brush_ = ToPixel(color);
}

void ScreenPicture::SetPenColor(std::uint32_t color) {
  pen_ = ToPixel(color);
}

void ScreenPicture::FillRect(int left, int top, int right, int bottom) {
  const int x0 = std::clamp(left, clip_.Left, clip_.Right + 1);
  const int x1 = std::clamp(right, clip_.Left, clip_.Right + 1);
  const int y0 = std::clamp(top, clip_.Top, clip_.Bottom + 1);
  const int y1 = std::clamp(bottom, clip_.Top, clip_.Bottom + 1);
  if (x0 >= x1 || y0 >= y1) return;
  Drawn({x0, y0, x1 - 1, y1 - 1});
  const bool noteDrawnOn = layersKept_ && !inLayer_;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = pixels_ + y * kScreenWidth;
    std::fill(row + x0, row + x1, brush_);
    if (noteDrawnOn) {
      for (int pixel = y * kScreenWidth + x0; pixel < y * kScreenWidth + x1; ++pixel) {
        drawnOn_[pixel / 64] |= std::uint64_t{1} << (pixel % 64);
      }
    }
  }
}

void ScreenPicture::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

// Bresenham: one pixel per step along the major axis, the minor offset at step t being
// t * minor / major rounded (halves away from the start). Only the steps whose pixel lies inside
// the picture are walked, so a far-away end point costs nothing.
void ScreenPicture::LineTo(int x, int y) {
  const std::int64_t x0 = penX_;
  const std::int64_t y0 = penY_;
  penX_ = x;
  penY_ = y;

  // A line wholly beside the clip paints nothing (a redraw within a strip passes most so).
  if ((x0 < clip_.Left && x < clip_.Left) || (x0 > clip_.Right && x > clip_.Right) ||
      (y0 < clip_.Top && y < clip_.Top) || (y0 > clip_.Bottom && y > clip_.Bottom)) {
    return;
  }
  const std::int64_t dx = static_cast<std::int64_t>(x) - x0;
  const std::int64_t dy = static_cast<std::int64_t>(y) - y0;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
  const std::int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
  if (major == 0) return;  // a line to the current position paints nothing

  const std::int64_t majorStart = xMajor ? x0 : y0;
  const std::int64_t minorStart = xMajor ? y0 : x0;
  const int majorDir = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const int minorDir = (xMajor ? dy : dx) >= 0 ? 1 : -1;
  // Only the pixels within the clip (the whole picture unless told) are painted.
  const std::int64_t majorLow = xMajor ? clip_.Left : clip_.Top;
  const std::int64_t majorHigh = xMajor ? clip_.Right : clip_.Bottom;
  const std::int64_t minorLow = xMajor ? clip_.Top : clip_.Left;
  const std::int64_t minorHigh = xMajor ? clip_.Bottom : clip_.Right;

  // Steps 0..major-1: the end point itself is not painted.
  std::int64_t first = 0;
  std::int64_t last = major - 1;
  // Both ends within the clip, as a trace's lines nearly always are: every step is, and the
  // numbers stay small enough for 64 bits.
  const auto within = [&](std::int64_t px, std::int64_t py) {
    return px >= clip_.Left && px <= clip_.Right && py >= clip_.Top && py <= clip_.Bottom;
  };
  if (within(x0, y0) && within(x, y)) {
    Walk(x0, y0, xMajor, majorDir, minorDir, major, minor, last);
    return;
  }
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  StepsInside(majorStart, majorDir, majorLow, majorHigh, lo, hi);
  first = std::max(first, lo);
  last = std::min(last, hi);

  // The minor offset m(t) = floor((2 t minor + major) / (2 major)) must lie in the minor range.
  std::int64_t offsetLo = 0;
  std::int64_t offsetHi = 0;
  StepsInside(minorStart, minorDir, minorLow, minorHigh, offsetLo, offsetHi);
  if (minor == 0) {
    if (offsetLo > 0 || offsetHi < 0) return;
  } else {
    // m(t) >= a  <=>  t >= (2a - 1) major / 2 minor
    // m(t) <= b  <=>  t <  (2b + 1) major / 2 minor
    const Wide firstInside = CeilDiv((Wide{2} * offsetLo - 1) * major, Wide{2} * minor);
    const Wide lastInside = CeilDiv((Wide{2} * offsetHi + 1) * major, Wide{2} * minor) - 1;
    if (firstInside > last || lastInside < first) return;
    first = std::max(first, static_cast<std::int64_t>(firstInside));
    last = std::min(last, static_cast<std::int64_t>(lastInside));
  }
  if (first > last) return;

  // Walk the visible steps, carrying the rounding numerator from the first of them.
  const std::int64_t twoMajor = 2 * major;
  const Wide numerator = Wide{2} * first * minor + major;
  const auto firstOffset = static_cast<std::int64_t>(numerator / twoMajor);
  const auto lastOffset = static_cast<std::int64_t>((Wide{2} * last * minor + major) / twoMajor);
  const std::int64_t majorFirst = majorStart + majorDir * first;
  const std::int64_t minorFirst = minorStart + minorDir * firstOffset;
  const std::int64_t majorLast = majorStart + majorDir * last;
  const std::int64_t minorLast = minorStart + minorDir * lastOffset;
  // Both coordinates move one way only, so the whole walk stays inside when both ends do.
  const bool inside = majorFirst >= majorLow && majorFirst <= majorHigh && minorFirst >= minorLow &&
                      minorFirst <= minorHigh && majorLast >= majorLow && majorLast <= majorHigh &&
                      minorLast >= minorLow && minorLast <= minorHigh;
  if (!inside) return;

  const int firstX = static_cast<int>(xMajor ? majorFirst : minorFirst);
  const int firstY = static_cast<int>(xMajor ? minorFirst : majorFirst);
  const int lastX = static_cast<int>(xMajor ? majorLast : minorLast);
  const int lastY = static_cast<int>(xMajor ? minorLast : majorLast);
  Drawn({std::min(firstX, lastX), std::min(firstY, lastY), std::max(firstX, lastX),
         std::max(firstY, lastY)});
  Paint(firstY * kScreenWidth + firstX, xMajor, majorDir, minorDir,
        static_cast<std::int64_t>(numerator % twoMajor), twoMajor, 2 * minor, last - first + 1);
}

void ScreenPicture::Walk(std::int64_t x0, std::int64_t y0, bool xMajor, int majorDir, int minorDir,
                         std::int64_t major, std::int64_t minor, std::int64_t last) {
  const std::int64_t twoMajor = 2 * major;
  const std::int64_t lastOffset = (2 * last * minor + major) / twoMajor;
  const std::int64_t lastX = x0 + (xMajor ? majorDir * last : minorDir * lastOffset);
  const std::int64_t lastY = y0 + (xMajor ? minorDir * lastOffset : majorDir * last);
  Drawn({static_cast<int>(std::min(x0, lastX)), static_cast<int>(std::min(y0, lastY)),
         static_cast<int>(std::max(x0, lastX)), static_cast<int>(std::max(y0, lastY))});
  Paint(static_cast<int>(y0 * kScreenWidth + x0), xMajor, majorDir, minorDir, major, twoMajor,
        2 * minor, last + 1);
}

void ScreenPicture::Paint(int pixel, bool xMajor, int majorDir, int minorDir, std::int64_t error,
                          std::int64_t twoMajor, std::int64_t errorStep, std::int64_t steps) {
  const int majorStride = xMajor ? majorDir : majorDir * kScreenWidth;
  const int minorStride = xMajor ? minorDir * kScreenWidth : minorDir;
  // An index rather than a pointer: the step after the last pixel may point outside the buffer.
  const bool noteDrawnOn = layersKept_ && !inLayer_;
  for (std::int64_t t = 0; t < steps; ++t) {
    pixels_[pixel] = pen_;
    if (noteDrawnOn) drawnOn_[pixel / 64] |= std::uint64_t{1} << (pixel % 64);
    pixel += majorStride;
    error += errorStep;
    if (error >= twoMajor) {
      error -= twoMajor;
      pixel += minorStride;
    }
  }
}

std::uint32_t ScreenPicture::ColorAt(int x, int y) const {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return 0;
  return FromPixel(pixels_[y * kScreenWidth + x]);
}

}  // namespace scope
