// Snapping the window to the edges of the primary screen when the user drops it near one.

#include <QApplication>
#include <QMoveEvent>

#include "app/ExceptionDisplay.h"
#include "app/KARUmain.h"
#include "app/PlatformHooks.h"

namespace {
constexpr int kSnapDistance = 20;  ///< pixels; a gap of 19 snaps, 20 does not
}

void TForm1::SnapToScreenEdges() {
  if (!Ready || !CB_SNAP->Checked()) return;
  const QSize screen = Platform().PrimaryScreenSize();
  const int screenWidth = screen.width();
  const int screenHeight = screen.height();
  // The whole window, frame and title bar included, read once for all four tests.
  const QRect frame = Form1->frameGeometry();
  const int left = frame.left();
  const int width = frame.width();
  const int top = frame.top();
  const int height = frame.height();
  if (left < kSnapDistance) Form1->move(0, Form1->y());
  if (screenWidth - (left + width) < kSnapDistance) Form1->move(screenWidth - width, Form1->y());
  if (top < kSnapDistance) Form1->move(Form1->x(), 0);
  if (screenHeight - (top + height) < kSnapDistance) Form1->move(Form1->x(), screenHeight - height);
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
  if (QApplication::mouseButtons() != Qt::NoButton) {
    moveEndTimer_.start();
    return;
  }
  WMExitSizeMove();
}
