// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/instrument/AutoReconnect.h"

#include <cstdio>

#include "app/platform/ExceptionDisplay.h"
#include "serial/PortFailureText.h"
#include "serial/SerialPort.h"

using app::platform::RunGuarded;
using serial::PortFailure;
using serial::PortFailureLine;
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
  // Already told; an open by hand clears it.
  if (port_.LastFailure() == PortFailure::PseudoTerminalNotRetried) return;
  // The name and the speed are those the port was last given by the panel.
  if (!port_.Reopen() && port_.LastFailure() == PortFailure::PseudoTerminalNotRetried) {
    const std::string line =
        PortFailureLine(port_.DevicePath.c_str(), port_.LastFailure(), port_.BaudRate);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    emit GaveUp();
    return;
  }
  emit Reopened();
}

}  // namespace app::instrument
