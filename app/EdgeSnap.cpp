// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping the window to the edges of the primary screen when the user drops it near one.

#include <QApplication>
#include <QMoveEvent>

#include "app/KARUmain.h"
#include "app/platform/EdgeSnapRule.h"
#include "app/platform/PlatformHooks.h"
#include "app/platform/PointerButtons.h"

using app::platform::AnyMouseButtonHeld;
using app::platform::Platform;
using app::platform::SnappedPosition;
using app::platform::SnapToEdges;

namespace app {

void TForm1::SnapToScreenEdges() {
  if (!Ready || !CB_SNAP->Checked()) return;
  const QSize screen = Platform().PrimaryScreenSize();
  // The whole window, frame and title bar included, read once for all four tests.
  const QRect frame = frameGeometry();
  const SnappedPosition snapped = SnapToEdges(
      {frame.left(), frame.top(), frame.width(), frame.height()}, screen.width(), screen.height());
  // Left first, then Top, each moving the window at once.
  if (snapped.Left != frame.left()) MoveOwn({snapped.Left, y()});
  if (snapped.Top != frame.top()) MoveOwn({x(), snapped.Top});
}

void TForm1::WMExitSizeMove() {
  SnapToScreenEdges();
}

void TForm1::CB_SNAPClick(QObject*) {
  SnapToScreenEdges();
}

void TForm1::MoveOwn(QPoint framePosition) {
  if (ownMoveTargetCount_ == ownMoveTargets_.size()) {
    ownMoveTargets_[0] = ownMoveTargets_[1];
    --ownMoveTargetCount_;
  }
  ownMoveTargets_[ownMoveTargetCount_++] = framePosition;
  move(framePosition);
}

bool TForm1::AtOwnMoveTarget() const {
  for (std::size_t i = 0; i < ownMoveTargetCount_; ++i) {
    if (ownMoveTargets_[i] == pos()) return true;
  }
  return false;
}

// X11 tells of moves but not of their end: a move restarts a short timer, and the move has ended
// when it runs out while no mouse button is held. Every move counts, whoever makes it: a drag, the
// window manager's keyboard move, another program, or a window manager that tells only of the drop.
// Two kinds do not: the program's own moves (the placement, the centring, the snap), recognised by
// where they put the window, and the window manager's placement while it first maps and frames
// the window.
void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!Ready || !isVisible()) return;
  // Qt tells of an own move at once, and again when the X server or the window manager has done it.
  if (AtOwnMoveTarget()) return;
  ownMoveTargetCount_ = 0;
  if (!StartUpPlacementOver()) {
    if (!AnyMouseButtonHeld()) {
      RecentreOnceFramed();
      return;
    }
    placementOver_ = true;  // the user drags the window before its placement has ended
  }
  moveEndTimer_.start();
  centredWithFrame_ = QSize();  // the user places the window from now on
}

void TForm1::CheckMoveEnded() {
  if (AnyMouseButtonHeld()) {
    moveEndTimer_.start();
    return;
  }
  // A move that ends where the last snap took the window from, with no other move ended between,
  // is the window manager keeping the window off that spot, or ending a keyboard move that the snap
  // cut into. The snap asks once more, not again and again.
  const QPoint from = pos();
  if (snappedFrom_ == from && ++snapRetries_ > kSnapRetries) {
    snappedFrom_.reset();
    return;
  }
  if (snappedFrom_ != from) snapRetries_ = 0;
  WMExitSizeMove();
  snappedFrom_.reset();
  if (pos() != from) snappedFrom_ = from;
}

}  // namespace app
