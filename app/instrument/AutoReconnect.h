// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Reconnect Automatically": while it is on, a port that is not open or has hung up is reopened
// about once a second under the same name and at the same speed, quietly: no beep, no box. A
// port that works is never touched, and a pseudo-terminal's own name (pts/3) is never reopened
// (SerialPort::Reopen): that is told once, and only a choice by hand opens it again.

#include <QObject>
#include <QTimer>
#include <chrono>

namespace serial {
class SerialPort;
}  // namespace serial

namespace app::instrument {

class AutoReconnect : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kRetryInterval{1000};

  AutoReconnect(serial::SerialPort& port, QObject* parent);
  void SetEnabled(bool enabled);
  bool Enabled() const { return timer_.isActive(); }
  /// One retry, as the timer makes it about once a second while enabled.
  void Retry();

 signals:
  /// A retry closed the port and opened it again, whether or not it opened.
  void Reopened();
  /// A retry found a pseudo-terminal's own name and stopped retrying it; told on standard error.
  void GaveUp();

 private:
  serial::SerialPort& port_;
  QTimer timer_;
};

}  // namespace app::instrument
