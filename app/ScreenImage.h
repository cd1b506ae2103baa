#pragma once
// Image1: the widget that shows the scope screen's picture. The picture is ours (a fixed pixel
// buffer); the widget copies it to the window when Qt repaints.
//
// Presenting costs the window only what changed: the widget keeps a copy of the pixels it last
// painted, and a presented picture repaints just the rectangle around the pixels that differ from
// them, or nothing when none do. That area is handed to Qt once the event loop has finished its
// current work, so a tick that redraws twice presents once, and the tick itself never calls into
// Qt's repainting.

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>

#include "scope/ScreenPicture.h"

/// Columns Left..Right and rows Top..Bottom of the picture, all included; none when Left > Right.
struct PictureArea {
  int Left;
  int Top;
  int Right;
  int Bottom;
  bool Empty() const { return Left > Right; }
};

/// The smallest rectangle that holds every pixel in which two pictures differ.
PictureArea ChangedArea(const std::uint32_t* picture, const std::uint32_t* shown);

class ScreenImage : public QWidget {
  Q_OBJECT
 public:
  explicit ScreenImage(QWidget* parent);
  ScreenPicture& Picture() { return picture_; }
  const ScreenPicture& Picture() const { return picture_; }
  /// The picture has been drawn on at least once, so there is something to show. From then on
  /// the widget paints its whole area itself and nothing beneath it is repainted.
  void MarkDrawn();
  /// Shows the picture: the pixels that differ from what the window shows are repainted once the
  /// event loop is done with its current work; nothing is repainted when none differs.
  void Present();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void RequestChangedArea();

  ScreenPicture picture_;
  QImage view_;  ///< the picture's pixels as an image, without a copy
  /// The pixels as last painted into the window; 0 (never a picture's pixel) where nothing was.
  std::array<std::uint32_t, kScreenWidth * kScreenHeight> shown_{};
  bool drawn_ = false;
  bool presentPending_ = false;
};
