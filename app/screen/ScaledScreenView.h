// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scope screen painted by Qt at a display scale that is not whole (125 %, 150 %). Qt would
// stretch the picture itself, giving one graticule line two device pixels and the next one;
// here the picture is laid over the device's pixels by scope::ScaledScreen, which keeps every
// line as wide as the others and evenly spaced, and those pixels go into the window one for one.
// At whole scales the screen is painted as before and this view is not used.

#include <QImage>
#include <QRect>

#include "scope/ScaledScreen.h"
#include "scope/ScreenPicture.h"

class QPainter;

namespace app::screen {

class ScaledScreenView {
 public:
  /// Whether `painter` draws at a scale that is not whole, which this view then paints.
  static bool Paints(const QPainter& painter);

  /// Starts a paint of the picture at the widget's origin: finds the device pixels that show it
  /// (a window pixel belongs to the screen when its centre does) and fits the layout to them,
  /// allocating only when their size changes.
  void Begin(QPainter& painter);
  /// Brings the device pixels that show `area` (widget pixels) up to date with `picture`; returns
  /// the picture pixels that are then wholly shown there.
  scope::PictureArea Refresh(const scope::ScreenPicture& picture, const QRect& area);
  /// Ends the paint: the device pixels go into the painter's device one for one, within the
  /// area it paints. The painter then draws in device pixels; nothing else is to be drawn.
  void End(QPainter& painter);

  /// The widget area to repaint so that every device pixel showing `changed` is painted again;
  /// the whole picture before the first paint.
  QRect WidgetAreaOf(const scope::PictureArea& changed) const;

 private:
  /// The device pixels (of the fit) that show widget area `area`.
  scope::DeviceArea DeviceAreaOfWidget(const QRect& area) const;

  scope::ScaledScreen layout_;
  QImage device_;    ///< the picture as the device shows it, layout_'s size
  qreal scale_ = 0;  ///< device pixels per widget pixel; 0 before the first paint
  QPointF origin_;   ///< the widget's origin in device pixels, in the paint under way
  QPoint topLeft_;   ///< the first device pixel of the screen, in the paint under way
};

}  // namespace app::screen
