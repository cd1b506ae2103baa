// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/instrument/AutoReconnect.h"

#include "app/platform/ExceptionDisplay.h"
#include "serial/SerialPort.h"

using app::platform::RunGuarded;
using serial::SerialPort;

namespace app::instrument {

AutoReconnect::AutoReconnect(SerialPort& port, QObject* parent) : QObject(parent), port_(port) {
  timer_.setInterval(kRetryInterval);
  connect(&timer_, &QTimer::timeout, this, [this] { RunGuarded([this] { Retry(); }); });
}

void AutoReconnect::SetEnabled(bool enabled) {
  if (enabled) {
    if (!timer_.isActive()) timer_.start();
  } else {
    timer_.stop();
  }
}

void AutoReconnect::Retry() {
  if (port_.Opened == 1 && !port_.HungUp()) return;
  // The name and the speed are those the port was last given by the panel.
  port_.Close();
  port_.Open();
  emit Reopened();
}

}  // namespace app::instrument
