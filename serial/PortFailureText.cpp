// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/PortFailureText.h"

#include <string_view>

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

/// The most characters of a name or path a message echoes: its start and its end (where a
/// stable link tells its adapter's interface, "-if00-port0") about an ellipsis.
constexpr std::size_t kEchoedHeadCharacters = 55;
constexpr std::size_t kEchoedTailCharacters = 24;
constexpr char kEllipsis[] = "\u2026";

/// Whether the byte starts a UTF-8 character (is no continuation byte).
bool StartsCharacter(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

/// A name or path as messages echo it: printable, and cut in the middle when it is longer than
/// a line can show (the name itself is used whole).
std::string Echoed(std::string_view text) {
  std::string shown = Printable(text);
  std::size_t characters = 0;
  for (const char c : shown) characters += StartsCharacter(c) ? 1 : 0;
  if (characters <= kEchoedHeadCharacters + 1 + kEchoedTailCharacters) return shown;
  std::size_t headEnd = 0;
  std::size_t tailStart = 0;
  std::size_t seen = 0;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    if (!StartsCharacter(shown[at])) continue;
    if (seen == kEchoedHeadCharacters) headEnd = at;
    if (seen == characters - kEchoedTailCharacters) tailStart = at;
    ++seen;
  }
  std::string cut;
  cut.reserve(headEnd + sizeof kEllipsis + shown.size() - tailStart);
  cut.append(shown, 0, headEnd).append(kEllipsis).append(shown, tailStart);
  return cut;
}

/// Whether the device is a pseudo-terminal's own name: another user's one is theirs, not a
/// matter of the group dialout.
bool IsPseudoTerminalPath(std::string_view devicePath) {
  return devicePath.starts_with("/dev/pts/");
}

std::string CauseAndRemedy(PortFailure cause, std::uint32_t baud, std::string_view devicePath) {
  switch (cause) {
    case PortFailure::NotFound:
      return "not found: check the name on the \"COM Port\" page, or plug the adapter in";
    case PortFailure::Permission:
      if (IsPseudoTerminalPath(devicePath)) {
        return "permission denied, the pseudo-terminal belongs to another user: run the program "
               "that made it as yourself, then choose the port again";
      }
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
    case PortFailure::PseudoTerminalNotRetried:
      return "not reopened automatically: a pseudo-terminal's number passes to the next one made "
             "once it is gone; choose the device's port again";
    case PortFailure::None:
    case PortFailure::Other:
      break;
  }
  return "could not be opened: check the device, then choose the port again";
}

}  // namespace

std::string PortFailureText(const char* devicePath, PortFailure cause, std::uint32_t baud) {
  const std::string_view path = devicePath != nullptr ? devicePath : "";
  std::string text = Echoed(path);
  text.append(": ").append(CauseAndRemedy(cause, baud, path));
  return text;
}

std::string PortFailureLine(const char* devicePath, PortFailure cause, std::uint32_t baud) {
  return "karu: " + PortFailureText(devicePath, cause, baud);
}

std::string PortStatusText(const SerialPort& port, bool receiving) {
  if (port.Opened == 1) {
    return Echoed(PortNameOfDevicePath(port.DevicePath)) + " at " +
           std::to_string(static_cast<std::int32_t>(port.BaudRate)) + " baud: open, " +
           (receiving ? "receiving" : "no signal");
  }
  if (port.HungUp()) {
    return Echoed(port.DevicePath) + ": hung up: choose the port again once the device is back";
  }
  if (port.LastFailure() == PortFailure::None) return "not open";
  return PortFailureText(port.DevicePath.c_str(), port.LastFailure(), port.BaudRate);
}

}  // namespace serial
