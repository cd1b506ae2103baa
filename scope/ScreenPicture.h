#pragma once
// The scope screen's picture: a fixed 312 x 251 pixel buffer with the few drawing operations the
// screen needs. Pixels are kept as 0xFFRRGGBB so that a QImage (Format_RGB32) can show the buffer
// without a copy; colours come in and go out in the 0x00BBGGRR form used everywhere else.

#include <cstdint>

constexpr int kScreenWidth = 312;
constexpr int kScreenHeight = 251;

class ScreenPicture {
 public:
  ScreenPicture();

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

 private:
  std::uint32_t pixels_[kScreenWidth * kScreenHeight];
  std::uint32_t brush_ = 0xFF000000u;
  std::uint32_t pen_ = 0xFF000000u;
  int penX_ = 0;
  int penY_ = 0;
};
