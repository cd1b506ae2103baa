#include "serial/LineSettings.h"

#include <array>
#include <cstdint>

#include "serial/CustomLineSpeed.h"
#include "wire/StandardSpeeds.h"

namespace {

// Data bits, parity and stop bits: the part of c_cflag that must read back as it was set.
constexpr tcflag_t kFormatBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

// A driver whose clock cannot make a speed exactly reports the one it makes; a line more than
// this far off garbles characters, so that counts as refused.
constexpr std::uint32_t kSpeedTolerancePercent = 2;

// Parity codes of the control block.
enum : std::uint8_t {
  kNoParity = 0,
  kOddParity = 1,
  kEvenParity = 2,
  kMarkParity = 3,
  kSpaceParity = 4
};
// Stop-bit codes: 0 one, 1 one and a half, 2 two. Termios knows one or "more than one".
constexpr std::uint8_t kTwoStopBits = 2;

// Flag bits of the control block that the line takes over.
constexpr std::uint32_t kParityCheckFlag = 0x0002;
constexpr std::uint32_t kOutXFlag = 0x0100;
constexpr std::uint32_t kInXFlag = 0x0200;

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

bool ParityCode(std::uint8_t parity, tcflag_t& code) {
  switch (parity) {
    case kNoParity:
      code = 0;
      return true;
    case kOddParity:
      code = PARENB | PARODD;
      return true;
    case kEvenParity:
      code = PARENB;
      return true;
    case kMarkParity:
      code = PARENB | PARODD | CMSPAR;
      return true;
    case kSpaceParity:
      code = PARENB | CMSPAR;
      return true;
    default:
      return false;
  }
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
  if (!DataBitsCode(dcb.ByteSize, dataBits) || !ParityCode(dcb.Parity, parity) ||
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
  const bool standard = StandardSpeedCode(dcb.BaudRate, standardCode);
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
