// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scope screen's picture: a fixed 312 x 251 pixel buffer with the few drawing operations the
// screen needs. Pixels are kept as 0xFFRRGGBB so that a QImage (Format_RGB32) can show the buffer
// without a copy; colours come in and go out in the 0x00BBGGRR form used everywhere else.

#include <cstdint>

namespace scope {

constexpr int kScreenWidth = 312;
constexpr int kScreenHeight = 251;

/// Columns Left..Right and rows Top..Bottom of the picture, all included; none when Left > Right.
struct PictureArea {
  int Left;
  int Top;
  int Right;
  int Bottom;
  bool Empty() const { return Left > Right; }
  static constexpr PictureArea None() { return {kScreenWidth, 0, kScreenWidth - 1, 0}; }
  static constexpr PictureArea Whole() { return {0, 0, kScreenWidth - 1, kScreenHeight - 1}; }
  /// Grows to hold `other` as well.
  void Add(const PictureArea& other);
};

class ScreenPicture {
 public:
  ScreenPicture();
  /// A copy counts as drawn all over (Dirty()).
  ScreenPicture(const ScreenPicture& other);
  ScreenPicture& operator=(const ScreenPicture& other);

  void SetBrushColor(std::uint32_t color);  ///< 0x00BBGGRR
  void SetPenColor(std::uint32_t color);    ///< 0x00BBGGRR
  /// Fills left..right-1, top..bottom-1 with the brush, clipped to the picture.
  void FillRect(int left, int top, int right, int bottom);
  void MoveTo(int x, int y);
  /// One-pixel line from the current position to (x, y); (x, y) itself stays unpainted and becomes
  /// the current position. Clipped to the picture.
  void LineTo(int x, int y);

  /// The colour at (x, y) in 0x00BBGGRR form; the point must lie inside the picture.
  std::uint32_t ColorAt(int x, int y) const;
  const std::uint32_t* Bits() const { return pixels_; }
  static constexpr int BytesPerLine() { return kScreenWidth * 4; }

  /// Where pixels have been drawn since MarkShown(): outside it the picture is as it was then.
  PictureArea Dirty() const { return dirty_; }
  void MarkShown() { dirty_ = PictureArea::None(); }

  /// Makes the picture `base` again, pixels and drawing state, copying only where it was drawn on
  /// since it last was that base. `key` names the base (never 0): another key copies it whole.
  void RestoreBase(const ScreenPicture& base, std::uint64_t key);

 private:
  void Drawn(const PictureArea& area);

  std::uint32_t pixels_[kScreenWidth * kScreenHeight];
  std::uint32_t brush_ = 0xFF000000u;
  std::uint32_t pen_ = 0xFF000000u;
  int penX_ = 0;
  int penY_ = 0;
  PictureArea dirty_ = PictureArea::Whole();
  std::uint64_t baseKey_ = 0;                     ///< the base last restored; 0: none
  PictureArea sinceBase_ = PictureArea::Whole();  ///< drawn on since that base was restored
};

}  // namespace scope
