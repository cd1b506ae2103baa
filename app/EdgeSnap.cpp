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
// when it runs out while no mouse button is held.
void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (Ready && isVisible()) moveEndTimer_.start();
}

void TForm1::CheckMoveEnded() {
  if (AnyMouseButtonHeld()) {
    moveEndTimer_.start();
    return;
  }
  WMExitSizeMove();
}
