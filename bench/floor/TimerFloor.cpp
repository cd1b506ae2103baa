// SPDX-License-Identifier: GPL-3.0-or-later
// The least a shown Qt window that wakes every 20 ms can cost: an empty window of KARU's size with
// a timer that does nothing. The system benchmark measures it beside KARU, as the floor that the
// 20 ms acquisition tick cannot go below on the machine at hand.

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("timer floor"));
  window.resize(542, 316);
  window.show();
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [] {});
  tick.start(20);
  return app.exec();
}
