#include "app/TriggerLamp.h"

#include <QEvent>
#include <QPainter>

TriggerLamp::TriggerLamp(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  setAutoExclusive(false);
}

bool TriggerLamp::event(QEvent* event) {
  const bool handled = QRadioButton::event(event);
  // Every pixel is painted here, backdrop included. The style clears the flag for buttons when
  // it polishes them, so it is set after that.
  if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  return handled;
}

void TriggerLamp::RefreshBackdrop() {
  QWidget* box = parentWidget();
  const qint64 palette = box->palette().cacheKey();
  if (!backdrop_.isNull() && palette == backdropPalette_ && geometry() == backdropPlace_ &&
      box->size() == backdropParentSize_) {
    return;
  }
  backdropPalette_ = palette;
  backdropPlace_ = geometry();
  backdropParentSize_ = box->size();
  backdrop_ = QPixmap(size() * devicePixelRatio());
  backdrop_.setDevicePixelRatio(devicePixelRatio());
  backdrop_.fill(Qt::transparent);
  // The box alone, its background and frame, without its other controls.
  box->render(&backdrop_, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
}

void TriggerLamp::paintEvent(QPaintEvent* event) {
  RefreshBackdrop();
  {
    QPainter painter(this);
    painter.drawPixmap(0, 0, backdrop_);
  }
  QRadioButton::paintEvent(event);
}
