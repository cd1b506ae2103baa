// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the serial ports present, for the port list.

#include <string>
#include <vector>

namespace serial {

/// Names of the serial ports present (as "ttyUSB0"), natural order, at most 20.
std::vector<std::string> ListSerialPortNames();

}  // namespace serial
