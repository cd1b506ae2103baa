// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen/ScaledScreenView.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

using scope::DeviceArea;
using scope::kScreenHeight;
using scope::kScreenWidth;
using scope::PictureArea;

namespace app::screen {

namespace {

// The device pixel an exact edge falls on, as Qt clips a widget: the pixels whose centres lie
// inside belong to it.
int Edge(qreal exact) {
  return static_cast<int>(std::floor(exact + 0.5));
}

}  // namespace

bool ScaledScreenView::Paints(const QPainter& painter) {
  const QTransform& device = painter.deviceTransform();
  if (device.type() != QTransform::TxScale) return false;
  const qreal scale = device.m11();
  return scale > 0 && qFuzzyCompare(scale, device.m22()) &&
         !qFuzzyCompare(scale, static_cast<qreal>(qRound(scale)));
}

void ScaledScreenView::Begin(QPainter& painter) {
  const QTransform& device = painter.deviceTransform();
  scale_ = device.m11();
  origin_ = device.map(QPointF(0, 0));
  topLeft_ = QPoint(Edge(origin_.x()), Edge(origin_.y()));
  const QSize size(Edge(origin_.x() + kScreenWidth * scale_) - topLeft_.x(),
                   Edge(origin_.y() + kScreenHeight * scale_) - topLeft_.y());
  const int lineWidth = scope::GraticuleLineWidth(scale_);
  if (device_.size() != size || layout_.LineWidth() != lineWidth) {
    layout_.Fit(size.width(), size.height(), lineWidth);
    device_ = QImage(size, QImage::Format_RGB32);
  }
}

DeviceArea ScaledScreenView::DeviceAreaOfWidget(const QRect& area) const {
  const int left = std::max(Edge(origin_.x() + area.left() * scale_) - topLeft_.x(), 0);
  const int top = std::max(Edge(origin_.y() + area.top() * scale_) - topLeft_.y(), 0);
  const int right = std::min(Edge(origin_.x() + (area.right() + 1) * scale_) - topLeft_.x() - 1,
                             layout_.Width() - 1);
  const int bottom = std::min(Edge(origin_.y() + (area.bottom() + 1) * scale_) - topLeft_.y() - 1,
                              layout_.Height() - 1);
  return {left, top, right, bottom};
}

PictureArea ScaledScreenView::Refresh(const scope::ScreenPicture& picture, const QRect& area) {
  DeviceArea device = DeviceAreaOfWidget(area);
  if (device.Empty() || device_.isNull()) return PictureArea::None();
  layout_.Draw(picture, device, reinterpret_cast<std::uint32_t*>(device_.bits()),
               static_cast<int>(device_.bytesPerLine() / sizeof(std::uint32_t)));
  // Qt may clip a pixel less at an inner edge than the rounding above: the pixels there count
  // as shown only when the next paint would show them whole too.
  if (device.Left > 0) ++device.Left;
  if (device.Top > 0) ++device.Top;
  if (device.Right < layout_.Width() - 1) --device.Right;
  if (device.Bottom < layout_.Height() - 1) --device.Bottom;
  return layout_.PictureWithin(device);
}

void ScaledScreenView::End(QPainter& painter) {
  // Undoes the scale: one image pixel to one device pixel, at the screen's first device pixel.
  // The paint ends here, so the painter's transform is left so (no save: it would allocate).
  painter.setWorldTransform(
      QTransform(1 / scale_, 0, 0, 1 / scale_, -origin_.x() / scale_, -origin_.y() / scale_));
  painter.drawImage(QPointF(topLeft_), device_);
}

QRect ScaledScreenView::WidgetAreaOf(const PictureArea& changed) const {
  const QRect picture(0, 0, kScreenWidth, kScreenHeight);
  if (scale_ <= 0 || layout_.Width() == 0 || layout_.Height() == 0) return picture;
  const DeviceArea device = layout_.DeviceAreaOf(changed);
  if (device.Empty()) return {};
  // Back to widget pixels, a pixel wider on each side for the rounding of either way.
  const auto widget = [&](int pixel, qreal origin) { return (pixel - origin) / scale_; };
  const int left =
      static_cast<int>(std::floor(widget(topLeft_.x() + device.Left, origin_.x()))) - 1;
  const int top = static_cast<int>(std::floor(widget(topLeft_.y() + device.Top, origin_.y()))) - 1;
  const int right =
      static_cast<int>(std::ceil(widget(topLeft_.x() + device.Right + 1, origin_.x()))) + 1;
  const int bottom =
      static_cast<int>(std::ceil(widget(topLeft_.y() + device.Bottom + 1, origin_.y()))) + 1;
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & picture;
}

}  // namespace app::screen
