// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device's end of the serial line: the master of a new pseudo-terminal, or an existing
// serial device in raw 8N1.

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

struct OpenedLine {
  int Fd = -1;           ///< non-blocking; -1 when opening failed
  std::string PortName;  ///< as the program names ports: "pts/3", "ttyUSB0"
  std::string Error;     ///< what failed, when Fd is -1
};

/// A new pseudo-terminal whose slave side is in raw mode. Its slave is not held open, so the
/// master reports a hang-up while no program has the port open.
OpenedLine OpenPseudoTerminal();

/// An existing device ("ttyUSB0" or "/dev/ttyUSB0"), raw 8N1 without flow control at `baud`.
OpenedLine OpenSerialDevice(std::string_view name, std::uint32_t baud);

/// "/dev/pts/3" -> "pts/3"; a path outside /dev stays as it is.
std::string PortNameOf(std::string_view devicePath);
/// "ttyUSB0" -> "/dev/ttyUSB0"; a path starting with "/" stays as it is.
std::string DevicePathOf(std::string_view name);

}  // namespace sim
