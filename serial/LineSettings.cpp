// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/LineSettings.h"

#include <array>
#include <cstdint>

#include "serial/ControlBlockCodes.h"
#include "serial/CustomLineSpeed.h"
#include "wire/StandardSpeeds.h"

namespace serial {

namespace {

// Data bits, parity and stop bits: the part of c_cflag that must read back as it was set.
constexpr tcflag_t kFormatBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

// A driver whose clock cannot make a speed exactly reports the one it makes; a line more than
// this far off garbles characters, so that counts as refused.
constexpr std::uint32_t kSpeedTolerancePercent = 2;

// Stop-bit codes: 0 one, 1 one and a half, 2 two. Termios knows one or "more than one".
constexpr std::uint8_t kTwoStopBits = 2;

bool DataBitsCode(std::uint8_t byteSize, tcflag_t& code) {
  switch (byteSize) {
    case 5:
      code = CS5;
      return true;
    case 6:
      code = CS6;
      return true;
    case 7:
      code = CS7;
      return true;
    case 8:
      code = CS8;
      return true;
    default:
      return false;
  }
}

bool ParityBits(std::uint8_t parity, tcflag_t& bits) {
  if (parity >= kParityCodes.size()) return false;
  bits = kParityCodes[parity].LineBits;
  return true;
}

bool StopBitsCode(std::uint8_t stopBits, tcflag_t& code) {
  if (stopBits > kTwoStopBits) return false;
  code = stopBits == 0 ? 0 : CSTOPB;
  return true;
}

bool CloseEnough(std::uint32_t effective, std::uint32_t wanted) {
  const std::uint64_t difference = effective > wanted ? effective - wanted : wanted - effective;
  return difference * 100 <= std::uint64_t{wanted} * kSpeedTolerancePercent;
}

}  // namespace

bool ApplyLineSettings(int fd, const termios& lineState, const DeviceControlBlock& dcb) {
  if (dcb.BaudRate == 0) return false;
  tcflag_t dataBits = 0;
  tcflag_t parity = 0;
  tcflag_t stopBits = 0;
  if (!DataBitsCode(dcb.ByteSize, dataBits) || !ParityBits(dcb.Parity, parity) ||
      !StopBitsCode(dcb.StopBits, stopBits)) {
    return false;
  }

  termios line = lineState;
  cfmakeraw(&line);
  line.c_cflag &= ~(kFormatBits | CRTSCTS);
  line.c_cflag |= CLOCAL | CREAD | dataBits | parity | stopBits;
  if ((dcb.Flags & kParityCheckFlag) != 0) line.c_iflag |= INPCK;
  if ((dcb.Flags & kOutXFlag) != 0) line.c_iflag |= IXON;
  if ((dcb.Flags & kInXFlag) != 0) line.c_iflag |= IXOFF;
  line.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
  line.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
  // One byte wanted, no inter-byte timer: with O_NONBLOCK a read returns at once with EAGAIN when
  // nothing waits, so that a read of 0 bytes only ever means the line hung up.
  line.c_cc[VMIN] = 1;
  line.c_cc[VTIME] = 0;

  speed_t standardCode{};
  const bool standard = wire::StandardSpeedCode(dcb.BaudRate, standardCode);
  if (standard && cfsetspeed(&line, standardCode) != 0) return false;
  if (tcsetattr(fd, TCSANOW, &line) != 0) return false;

  // tcsetattr succeeds when any part of the change took, so the result is read back.
  termios effective{};
  if (tcgetattr(fd, &effective) != 0) return false;
  if ((effective.c_cflag & kFormatBits) != (line.c_cflag & kFormatBits)) return false;
  if (standard) return cfgetospeed(&effective) == standardCode;

  std::uint32_t effectiveBaud = 0;
  return SetCustomLineSpeed(fd, dcb.BaudRate, effectiveBaud) &&
         CloseEnough(effectiveBaud, dcb.BaudRate);
}

}  // namespace serial
