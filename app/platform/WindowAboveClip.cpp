// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/WindowAboveClip.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

namespace app::platform {

namespace {

// Events after which a widget may cover another part of its siblings.
bool MayChangeCover(QEvent::Type type) {
  switch (type) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
      return true;
    default:
      return false;
  }
}

}  // namespace

WindowAboveClip::WindowAboveClip(QWidget* widget) : QObject(widget), widget_(widget) {
  setObjectName(QStringLiteral("WindowAboveClip"));
  WatchAll();
  Update();
}

void WindowAboveClip::WatchAll() {
  for (QWidget* level = widget_; !level->isWindow() && level->parentWidget() != nullptr;
       level = level->parentWidget()) {
    QWidget* parent = level->parentWidget();
    // Installing twice moves the filter to the front; it is still called once.
    parent->installEventFilter(this);
    // The levels themselves too: moving one moves the widget against the others.
    for (QObject* child : parent->children()) {
      if (child->isWidgetType()) child->installEventFilter(this);
    }
  }
}

QRegion WindowAboveClip::Covered() const {
  QRegion covered;
  const QRect own = widget_->rect();
  for (const QWidget* level = widget_; !level->isWindow() && level->parentWidget() != nullptr;
       level = level->parentWidget()) {
    const QObjectList& siblings = level->parentWidget()->children();
    // Children are stacked in the order of the list: those after `level` lie above it.
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(level)) + 1; i < siblings.size();
         ++i) {
      const auto* sibling = qobject_cast<const QWidget*>(siblings.at(i));
      if (sibling == nullptr || sibling->isWindow() || sibling->isHidden()) continue;
      const QRect place(widget_->mapFrom(level->parentWidget(), sibling->pos()), sibling->size());
      covered |= place & own;
    }
  }
  return covered;
}

bool WindowAboveClip::eventFilter(QObject* watched, QEvent* event) {
  if (MayChangeCover(event->type())) {
    if (event->type() == QEvent::ChildAdded) {
      auto* added = static_cast<QChildEvent*>(event)->child();
      if (added->isWidgetType()) added->installEventFilter(this);
    }
    Update();
  }
  return QObject::eventFilter(watched, event);
}

void WindowAboveClip::Update() {
  const QRegion covered = Covered();
  if (covered == applied_) return;
  applied_ = covered;
  if (covered.isEmpty()) {
    widget_->clearMask();
  } else {
    widget_->setMask(QRegion(widget_->rect()) - covered);
  }
}

}  // namespace app::platform
