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
  /// With `keepLayers`, what the layers painted last time (see BeginLayer) stays where nothing was
  /// drawn over it: the caller promises that the same layers paint the same pixels again, in the
  /// same order, each within LayerRepaintArea().
  void RestoreBase(const ScreenPicture& base, std::uint64_t key, bool keepLayers = false);

  /// RestoreBase keeping the layers, within `area` only, and every drawing after it clipped to
  /// `area` until EndClip(): a redraw of everything there gives the pixels a whole redraw gives,
  /// and the rest stays as it is. For a redraw in which only what lies in `area` changed, and the
  /// layers paint what they painted last time; with another key it is a whole RestoreBase.
  void RestoreBaseWithin(const ScreenPicture& base, std::uint64_t key, const PictureArea& area);
  /// Drawing reaches the whole picture again.
  void EndClip() { clip_ = PictureArea::Whole(); }

  // Layers: drawings over the rest (the cursors, the readouts) that often paint the same pixels
  // from one redraw to the next. What is drawn between BeginLayer() and EndLayer() is restored
  // from the base at the next RestoreBase unless that keeps the layers.
  void BeginLayer() { inLayer_ = true; }
  void EndLayer() { inLayer_ = false; }
  /// Whether the last RestoreBase kept the layers, and they have not all been painted since
  /// (LayersPainted()).
  bool LayersKept() const { return layersKept_; }
  /// Where a layer kept by RestoreBase must be painted again: where the base was restored or the
  /// picture drawn on since; outside it the layer's pixels still show. Everywhere when the
  /// layers were not kept.
  PictureArea LayerRepaintArea() const;
  /// Every layer has been painted: LayersKept() is false until the next RestoreBase keeps them.
  void LayersPainted() { layersKept_ = false; }
  /// While LayersKept(): whether the pixel was restored from the base or drawn on (outside a
  /// layer) since, so that what lies under the layers there is the picture's pixel now.
  bool RedrawnAt(int x, int y) const;

 private:
  void Drawn(const PictureArea& area);
  /// LineTo's steps 0..last from (x0, y0), all within the clip: marks and paints them.
  void Walk(std::int64_t x0, std::int64_t y0, bool xMajor, int majorDir, int minorDir,
            std::int64_t major, std::int64_t minor, std::int64_t last);
  /// Paints `steps` pixels of a line from index `pixel`, the rounding carried in `error`.
  void Paint(int pixel, bool xMajor, int majorDir, int minorDir, std::int64_t error,
             std::int64_t twoMajor, std::int64_t errorStep, std::int64_t steps);
  /// The base's pixels within `area` and its drawing state; `area` is then what was restored.
  void CopyFromBase(const ScreenPicture& base, const PictureArea& area);

  std::uint32_t pixels_[kScreenWidth * kScreenHeight];
  std::uint32_t brush_ = 0xFF000000u;
  std::uint32_t pen_ = 0xFF000000u;
  int penX_ = 0;
  int penY_ = 0;
  PictureArea dirty_ = PictureArea::Whole();
  std::uint64_t baseKey_ = 0;                       ///< the base last restored; 0: none
  PictureArea sinceBase_ = PictureArea::Whole();    ///< drawn on since that base was restored
  PictureArea layers_ = PictureArea::Whole();       ///< painted by layers since; all when not known
  PictureArea restored_ = PictureArea::None();      ///< copied from the base by the last restore
  PictureArea sinceRestore_ = PictureArea::None();  ///< drawn on outside layers since then
  PictureArea clip_ = PictureArea::Whole();         ///< where drawing paints
  bool inLayer_ = false;
  bool layersKept_ = false;
  /// While the layers are kept: a bit for each pixel drawn on outside a layer since the restore.
  std::uint64_t drawnOn_[(kScreenWidth * kScreenHeight + 63) / 64] = {};
};

}  // namespace scope
