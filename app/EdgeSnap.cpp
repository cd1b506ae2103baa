// Snapping the window to the edges of the primary screen when the user drops it near one.

#include <QApplication>
#include <QMoveEvent>

#include "app/EdgeSnapRule.h"
#include "app/KARUmain.h"
#include "app/PlatformHooks.h"
#include "app/PointerButtons.h"

void TForm1::SnapToScreenEdges() {
  if (!Ready || !CB_SNAP->Checked()) return;
  const QSize screen = Platform().PrimaryScreenSize();
  // The whole window, frame and title bar included, read once for all four tests.
  const QRect frame = Form1->frameGeometry();
  const SnappedPosition snapped = SnapToEdges(
      {frame.left(), frame.top(), frame.width(), frame.height()}, screen.width(), screen.height());
  // Left first, then Top, each moving the window at once.
  if (snapped.Left != frame.left()) Form1->move(snapped.Left, Form1->y());
  if (snapped.Top != frame.top()) Form1->move(Form1->x(), snapped.Top);
}

void TForm1::WMExitSizeMove() {
  SnapToScreenEdges();
}

void TForm1::CB_SNAPClick(QObject*) {
  SnapToScreenEdges();
}

// X11 tells of moves but not of their end: a move restarts a short timer, and the move has ended
// when it runs out while no mouse button is held. Only the user's move counts: one made with a
// mouse button held, or one that leaves the pointer on the window's frame, where the user grabs it
// (a window manager that moves only the outline tells of the move once, after the drop). The window
// manager placing the window as it maps it, or a program moving it, is not tested.
void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (!Ready || !isVisible()) return;
  const PointerState pointer = QueryPointer();
  const bool onFrame =
      frameGeometry().contains(pointer.Position) && !geometry().contains(pointer.Position);
  if (moveEndTimer_.isActive() || pointer.ButtonHeld || onFrame) {
    moveEndTimer_.start();
    centredWithFrame_ = QSize();  // the user places the window from now on
  } else {
    RecentreOnceFramed();
  }
}

void TForm1::CheckMoveEnded() {
  if (AnyMouseButtonHeld()) {
    moveEndTimer_.start();
    return;
  }
  WMExitSizeMove();
}
