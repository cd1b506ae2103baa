// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Image1: the widget that shows the scope screen's picture. The picture is ours (a fixed pixel
// buffer); the widget copies it to the window when Qt repaints.
//
// Presenting costs the window only what changed: the widget keeps a copy of the pixels it last
// showed, and a presented picture shows just the rectangle around the pixels that differ from
// them, or nothing when none do. That area goes out once the event loop has finished its current
// work, so a tick that redraws twice presents once. On an X display the widget gets a window of its
// own once drawn, and the area goes straight to the X server (X11Presenter); elsewhere Qt repaints
// it, at a scale that is not whole through ScaledScreenView, which keeps the graticule even.

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "app/screen/ScaledScreenView.h"
#include "scope/ScreenPicture.h"

namespace app::platform {
class X11Presenter;
}  // namespace app::platform

namespace app::screen {

/// The smallest rectangle that holds every pixel in which two pictures differ, looking only
/// `within` that area (the whole picture unless told).
scope::PictureArea ChangedArea(const std::uint32_t* picture, const std::uint32_t* shown,
                               const scope::PictureArea& within = scope::PictureArea::Whole());

class ScreenImage : public QWidget {
  Q_OBJECT
 public:
  explicit ScreenImage(QWidget* parent);
  ~ScreenImage() override;
  /// The picture, to draw on: every call counts as a drawing (see Drawings()).
  scope::ScreenPicture& Picture() {
    ++drawings_;
    return picture_;
  }
  const scope::ScreenPicture& Picture() const { return picture_; }
  /// The picture has been drawn on at least once, so there is something to show. From then on
  /// the widget paints its whole area itself and nothing beneath it is repainted.
  void MarkDrawn();
  /// Shows the picture: the pixels that differ from what the window shows are repainted once the
  /// event loop is done with its current work; nothing is repainted when none differs.
  void Present();
  /// How many times the picture has been handed out to draw on; equal counts mean untouched.
  std::uint64_t Drawings() const { return drawings_; }
  /// Whether pictures go straight to the X server rather than through Qt's repainting.
  bool PresentsDirectly() const { return presenter_ != nullptr; }
  /// Pictures sent straight to the X server so far (none when not PresentsDirectly()).
  std::uint64_t DirectPresentCount() const;
  /// The area last sent straight to the X server.
  QRect LastDirectArea() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  QPaintEngine* paintEngine() const override;

 private:
  void RequestChangedArea();
  void StartPresentingDirectly();
  /// Sends what differs from the shown pixels, and `owed_`, straight to the X server.
  void PresentDirectly();
  void NoteShown(const QRect& area);

  scope::ScreenPicture picture_;
  QImage view_;  ///< the picture's pixels as an image, without a copy
  /// The pixels as last painted into the window; 0 (never a picture's pixel) where nothing was.
  std::array<std::uint32_t, scope::kScreenWidth * scope::kScreenHeight> shown_{};
  bool drawn_ = false;
  bool presentPending_ = false;
  std::uint64_t drawings_ = 0;
  std::unique_ptr<platform::X11Presenter> presenter_;
  QRect owed_;               ///< window area the X server asked for again (exposed), shown or not
  ScaledScreenView scaled_;  ///< what Qt paints at a scale that is not whole
};

}  // namespace app::screen
