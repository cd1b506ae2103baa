// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words of a failed open, for the line on standard error and the status line of the setup
// panel's "COM Port" page: which device, why, and what the user can do.

#include <cstdint>
#include <string>

#include "serial/PortFailure.h"
#include "serial/SerialPort.h"

namespace serial {

/// "<device path>: <cause>: <what to do>". The speed shows as the speed box shows it (a signed
/// number). Control characters in the path (typed, or from the settings file) show as "?", so
/// that it stays one line, and a path of more than 80 characters shows its first 55 and its last
/// 24 about a "…". A pseudo-terminal that may not be opened belongs to another user, which the
/// group dialout does not change, and is told so.
std::string PortFailureText(const char* devicePath, PortFailure cause, std::uint32_t baud);

/// One line, without its newline: "karu: " and the PortFailureText.
std::string PortFailureLine(const char* devicePath, PortFailure cause, std::uint32_t baud);

/// The state of the port in the same words, its name cut as above: "<name> at <speed> baud:
/// open, receiving" (or "open, no signal"), the PortFailureText after a failed open, "<device
/// path>: hung up: ..." after a hang-up, and "not open" before the first open.
std::string PortStatusText(const SerialPort& port, bool receiving);

}  // namespace serial
