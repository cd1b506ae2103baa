// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Trg" lamp: a radio button used as an indicator that lights at every frame start. It paints
// what its group box shows beneath it itself (kept in a small image until the box's colours or
// sizes change), so lighting or dimming it repaints the lamp alone, never the box.
//
// On an X display it has a window of its own, and each of its looks (lit and dark, in whatever
// state of focus or hover it is in) is drawn once into an image that goes straight to the X server
// (X11Presenter) whenever the lamp changes: it changes some twenty times a second while frames
// come. Each look is kept in a shared-memory buffer of its own, so that lighting or dimming the
// lamp copies no pixels and waits for no answer from the server.

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>
#include <QStyle>
#include <array>
#include <memory>

namespace app::platform {
class X11Presenter;
}  // namespace app::platform

namespace app::screen {

class TriggerLamp : public QRadioButton {
  Q_OBJECT
 public:
  TriggerLamp(const QString& text, QWidget* parent);
  ~TriggerLamp() override;
  /// Lights or dims the lamp. On the direct path the new look goes to the X server at once,
  /// together with the screen's picture of the same tick, with no repaint through Qt.
  void SetLit(bool lit);
  /// Whether the lamp goes straight to the X server rather than through Qt's repainting.
  bool PresentsDirectly() const { return presenter_ != nullptr; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  QPaintEngine* paintEngine() const override;

 private:
  /// One look of the lamp and what it was drawn from.
  struct Look {
    QImage Pixels;
    QStyle::State State;
    QRect Rect;
    QString Text;
    qint64 Palette = -1;
    QFont Font;
    qint64 Backdrop = -1;
  };

  /// Renders the parent beneath the lamp again when anything it depends on has changed.
  void RefreshBackdrop();
  const Look& LookNow();
  void PresentDirectly(const QRect& area);

  QPixmap backdrop_;
  qint64 backdropPalette_ = -1;  ///< cache key of the parent's palette the backdrop was made with
  QRect backdropPlace_;          ///< the lamp's geometry then
  QSize backdropParentSize_;     ///< the parent's size then
  std::array<Look, 2> looks_;    ///< dark and lit
  /// QImage::cacheKey() of the look each of the presenter's buffers holds; 0: none yet.
  std::array<qint64, 2> keptLooks_{};
  std::unique_ptr<platform::X11Presenter> presenter_;
};

}  // namespace app::screen
