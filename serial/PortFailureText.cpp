// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortFailureText.h"

#include "serial/PortName.h"

namespace serial {

namespace {

std::string Printable(std::string_view text) {
  std::string printable(text);
  for (char& c : printable) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return printable;
}

std::string CauseAndRemedy(PortFailure cause, std::uint32_t baud) {
  switch (cause) {
    case PortFailure::NotFound:
      return "not found: check the name on the \"COM Port\" page, or plug the adapter in";
    case PortFailure::Permission:
      return "permission denied: add yourself to the group dialout, then log in again";
    case PortFailure::Busy:
      return "busy, held by another program: close that program, then choose the port again";
    case PortFailure::NotSerial:
      return "not a serial device: choose a serial port such as ttyUSB0, ttyACM0 or ttyS0";
    case PortFailure::BadSpeed:
      return "the line cannot take the speed " + std::to_string(static_cast<std::int32_t>(baud)) +
             ": choose another speed, such as 57600";
    case PortFailure::TerminalInUse:
      return "in use as a terminal: a program's terminal is never opened; choose the device's port";
    case PortFailure::SystemConsole:
      return "system console: the kernel's console is never opened; choose the device's port";
    case PortFailure::None:
    case PortFailure::Other:
      break;
  }
  return "could not be opened: check the device, then choose the port again";
}

}  // namespace

std::string PortFailureText(const char* devicePath, PortFailure cause, std::uint32_t baud) {
  return Printable(devicePath != nullptr ? devicePath : "") + ": " + CauseAndRemedy(cause, baud);
}

std::string PortFailureLine(const char* devicePath, PortFailure cause, std::uint32_t baud) {
  return "karu: " + PortFailureText(devicePath, cause, baud);
}

std::string PortStatusText(const SerialPort& port, bool receiving) {
  if (port.Opened == 1) {
    return Printable(PortNameOfDevicePath(port.DevicePath)) + " at " +
           std::to_string(static_cast<std::int32_t>(port.BaudRate)) + " baud: open, " +
           (receiving ? "receiving" : "no signal");
  }
  if (port.HungUp()) {
    return Printable(port.DevicePath) + ": hung up: choose the port again once the device is back";
  }
  if (port.LastFailure() == PortFailure::None) return "not open";
  return PortFailureText(port.DevicePath.c_str(), port.LastFailure(), port.BaudRate);
}

}  // namespace serial
