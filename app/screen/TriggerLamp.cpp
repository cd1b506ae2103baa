// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screen/TriggerLamp.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "app/platform/X11Presenter.h"

using app::platform::X11Presenter;

namespace app::screen {

TriggerLamp::TriggerLamp(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  setAutoExclusive(false);
  if (X11Presenter::CanServe(this)) X11Presenter::MakeOwnWindow(this);
}

TriggerLamp::~TriggerLamp() = default;

bool TriggerLamp::event(QEvent* event) {
  const bool handled = QRadioButton::event(event);
  // Every pixel is painted here, backdrop included. The style clears the flag for buttons when
  // it polishes them, so it is set after that.
  if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  return handled;
}

QPaintEngine* TriggerLamp::paintEngine() const {
  return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QRadioButton::paintEngine();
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

const TriggerLamp::Look& TriggerLamp::LookNow() {
  RefreshBackdrop();
  QStyleOptionButton option;
  initStyleOption(&option);
  Look& look = looks_[isChecked() ? 1 : 0];
  if (!look.Pixels.isNull() && look.State == option.state && look.Rect == option.rect &&
      look.Text == option.text && look.Palette == option.palette.cacheKey() &&
      look.Font == font() && look.Backdrop == backdrop_.cacheKey() &&
      look.Pixels.devicePixelRatio() == devicePixelRatio()) {
    return look;
  }
  look.State = option.state;
  look.Rect = option.rect;
  look.Text = option.text;
  look.Palette = option.palette.cacheKey();
  look.Font = font();
  look.Backdrop = backdrop_.cacheKey();
  // In the window's pixels, as Qt would paint it on a scaled display.
  look.Pixels = QImage(size() * devicePixelRatio(), QImage::Format_RGB32);
  look.Pixels.setDevicePixelRatio(devicePixelRatio());
  QPainter painter(&look.Pixels);
  painter.drawPixmap(0, 0, backdrop_);
  // What a painter on the widget itself starts with.
  painter.setFont(QFont(font(), this));
  painter.setPen(palette().color(foregroundRole()));
  painter.setBackground(palette().brush(backgroundRole()));
  painter.setLayoutDirection(layoutDirection());
  style()->drawControl(QStyle::CE_RadioButton, &option, &painter, this);
  return look;
}

void TriggerLamp::SetLit(bool lit) {
  if (isChecked() == lit) return;  // setting it unchanged would repaint it
  if (presenter_ == nullptr || !isVisible()) {
    setChecked(lit);
    return;
  }
  // The flag alone, not setUpdatesEnabled(), which repaints when it is set back.
  setAttribute(Qt::WA_UpdatesDisabled, true);
  setChecked(lit);
  setAttribute(Qt::WA_UpdatesDisabled, false);
  PresentDirectly(rect());
}

void TriggerLamp::PresentDirectly(const QRect& area) {
  // The looks are drawn in the window's own pixels, so they go out unmagnified.
  const int scale = X11Presenter::WholeScale(this);
  if (presenter_ == nullptr || presenter_->Size() != size() * scale) {
    presenter_ = X11Presenter::Create(this, size() * scale);
    if (presenter_ == nullptr) return;
    keptLooks_.fill(0);
  }
  const int index = isChecked() ? 1 : 0;
  const Look& look = LookNow();
  // Each look waits in a buffer of its own, so lighting and dimming only name it again.
  if (keptLooks_[index] != look.Pixels.cacheKey()) {
    presenter_->Keep(index, reinterpret_cast<const std::uint32_t*>(look.Pixels.constBits()),
                     static_cast<int>(look.Pixels.bytesPerLine() / sizeof(std::uint32_t)));
    keptLooks_[index] = look.Pixels.cacheKey();
  }
  presenter_->Show(index, QRect(area.topLeft() * scale, area.size() * scale));
}

void TriggerLamp::paintEvent(QPaintEvent* event) {
  if (testAttribute(Qt::WA_PaintOnScreen) && redirected(nullptr) == nullptr) {
    PresentDirectly(event->rect());
    return;
  }
  RefreshBackdrop();
  {
    QPainter painter(this);
    painter.drawPixmap(0, 0, backdrop_);
  }
  QRadioButton::paintEvent(event);
}

}  // namespace app::screen
