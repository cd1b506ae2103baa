// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Putting a device control block onto a terminal: raw mode, speed, character format, XON/XOFF.

#include <termios.h>

#include "serial/SerialPort.h"

namespace serial {

/// Sets the line of fd to raw mode with the speed, data bits, parity, stop bits and XON/XOFF of
/// dcb, starting from the line state read before. False when a value has no termios form or the
/// driver does not take it; a speed of 0 is refused (it would hang up the line).
bool ApplyLineSettings(int fd, const termios& lineState, const DeviceControlBlock& dcb);

}  // namespace serial
