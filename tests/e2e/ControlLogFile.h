// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulator's control log as the tests read it: one line per control frame that the device
// accepted, "12.345 FF 85 80 81 80 7D 64 64 00 00 00 | CH1 1V DC ...".

#include <string>
#include <vector>

#include "serial/ControlFrame.h"

struct LoggedFrame {
  serial::ControlFrame Bytes;
  std::string Line;  ///< the whole line, for messages
};

/// The complete lines of the log so far, in order; a line still being written is left out.
std::vector<LoggedFrame> ReadControlLog(const std::string& path);
