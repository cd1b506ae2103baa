// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/SerialPort.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>

#include "serial/ControlBlockCodes.h"
#include "serial/LineSettings.h"
#include "serial/PortName.h"
#include "serial/SerialLineDevice.h"
#include "serial/SettingText.h"
#include "serial/TerminalDevice.h"

namespace serial {

namespace {

constexpr std::string_view kDefaultPortName = "ttyUSB0";
constexpr std::uint32_t kDefaultBaud = 19200;
constexpr std::uint8_t kDefaultByteSize = 8;

constexpr std::uint32_t kCharTimeAtZeroBaudUs = 4000;
constexpr std::uint32_t kMicrosPerSecond = 1000000;
constexpr std::uint32_t kReadIntervalReturnAtOnce = 0xFFFFFFFF;
constexpr std::uint32_t kWriteTimeoutConstantMs = 500;
// Far beyond any real write; keeps the deadline inside the range of the clock's nanoseconds.
constexpr std::uint64_t kLongestWriteMs = std::uint64_t{1000} * 60 * 60 * 24 * 365;

constexpr char kErrorChar = '?';

constexpr std::array<std::string_view, 3> kStopBitsNames{"1", "1.5", "2"};

// The code of the row named text, the row's index; nameOf reads a row's name.
template <typename Row, std::size_t N, typename NameOf>
bool FindName(const std::array<Row, N>& rows, std::string_view text, std::uint8_t& code,
              NameOf nameOf) {
  for (std::size_t i = 0; i < N; ++i) {
    if (EqualsIgnoringCase(text, std::invoke(nameOf, rows[i]))) {
      code = static_cast<std::uint8_t>(i);
      return true;
    }
  }
  return false;
}

// Milliseconds left until deadline, rounded up so that poll never spins on a zero time-out.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<decltype(ms)>(ms, std::numeric_limits<int>::max()));
}

}  // namespace

SerialPort::SerialPort()
    : DevicePath{},
      BaudRate(kDefaultBaud),
      ByteSize(kDefaultByteSize),
      Parity(0),
      StopBits(0),
      OutX(0),
      InX(0),
      XonChar(0),
      XoffChar(0),
      Timeouts{},
      Dcb{},
      Handle(kInvalidHandle),
      Opened(0),
      readAhead_{},
      foundLine_(std::make_unique<termios>()) {
  SetPort(kDefaultPortName);
}

SerialPort::~SerialPort() {
  Close();
}

bool SerialPort::SetPort(std::string_view name) {
  DevicePath = DevicePathOfPortName(PortNameOfEntry(name));
  return true;
}

bool SerialPort::SetBaudText(std::string_view text) {
  // A negative number wraps round, as the 32-bit integer it is read as.
  BaudRate = static_cast<std::uint32_t>(LeadingDecimal(text));
  return true;
}

bool SerialPort::SetByteSizeText(std::string_view text) {
  const std::int32_t bits = LeadingDecimal(text);
  if (bits != 4 && bits != 7 && bits != 8) return false;
  ByteSize = static_cast<std::uint8_t>(bits);
  return true;
}

bool SerialPort::SetParityText(std::string_view text) {
  return FindName(kParityCodes, text, Parity, &ParityCode::Name);
}

bool SerialPort::SetStopBitsText(std::string_view text) {
  return FindName(kStopBitsNames, text, StopBits, std::identity{});
}

bool SerialPort::SetOutX(std::int8_t flag) {
  OutX = flag;
  return true;
}

bool SerialPort::SetInX(std::int8_t flag) {
  InX = flag;
  return true;
}

bool SerialPort::SetXonChar(std::uint8_t c) {
  XonChar = c;
  return true;
}

bool SerialPort::SetXoffChar(std::uint8_t c) {
  XoffChar = c;
  return true;
}

bool SerialPort::Open() {
  // A handle still held would leak and, being locked, make this open fail against itself.
  if (Handle != kInvalidHandle) Close();
  hungUp_ = false;
  Opened = 0;
  lastFailure_ = PortFailure::None;

  // Outside input must not reach anything but a device under /dev.
  if (!IsSafeDeviceName(PortNameOfDevicePath(DevicePath))) {
    Fail(PortFailure::NotFound);
    return false;
  }
  PortFailure openFailure = PortFailure::None;
  const int fd = OpenExclusiveTerminal(DevicePath.c_str(), openFailure);
  if (fd < 0) {
    Fail(openFailure);
    return false;
  }
  Handle = fd;

  termios lineState{};
  if (tcgetattr(Handle, &lineState) != 0) {
    Fail(PortFailure::NotSerial);
    return false;
  }
  *foundLine_ = lineState;
  foundLineKept_ = true;

  Dcb.BaudRate = BaudRate;
  Dcb.ByteSize = ByteSize;
  Dcb.Parity = Parity;
  Dcb.StopBits = StopBits;
  Dcb.XonChar = static_cast<char>(XonChar);
  Dcb.XoffChar = static_cast<char>(XoffChar);
  Dcb.ErrorChar = kErrorChar;
  Dcb.EofChar = 0;
  Dcb.EvtChar = 0;
  Dcb.Flags = (Dcb.Flags & ~kOwnFlagBits) | kFlags8N1 | (Parity != 0 ? kParityCheckFlag : 0) |
              ((OutX & 1) != 0 ? kOutXFlag : 0) | ((InX & 1) != 0 ? kInXFlag : 0);
  if (!ApplyLineSettings(Handle, lineState, Dcb)) {
    Fail(PortFailure::BadSpeed);
    return false;
  }

  Timeouts.ReadIntervalTimeout = kReadIntervalReturnAtOnce;
  Timeouts.ReadTotalTimeoutMultiplier = 0;
  Timeouts.ReadTotalTimeoutConstant = 0;
  Timeouts.WriteTotalTimeoutMultiplier = CharTime() / 1000 + 1;
  Timeouts.WriteTotalTimeoutConstant = kWriteTimeoutConstantMs;
  // Reads return at once through non-blocking I/O; Write keeps its own deadline.
  if (!MakeNonBlocking(Handle) || !SetModemLine(Handle, TIOCM_DTR, true) ||
      !SetModemLine(Handle, TIOCM_RTS, true)) {
    Fail(PortFailure::Other);
    return false;
  }
  // Bytes that waited in the driver from before belong to no frame of this opening: the first
  // frame read starts with the device's next frame start, not in the middle of an old one.
  tcflush(Handle, TCIFLUSH);
  Opened = 1;
  return true;
}

bool SerialPort::Reopen() {
  Close();
  const std::string_view name = PortNameOfDevicePath(DevicePath);
  if (IsSafeDeviceName(name) && NamesPseudoTerminalItself(DevicePath.c_str())) {
    Fail(PortFailure::PseudoTerminalNotRetried);
    return false;
  }
  return Open();
}

void SerialPort::Fail(PortFailure cause) {
  // The handle, if any, stays held: the port is half-open until Close.
  Opened = 0;
  lastFailure_ = cause;
}

void SerialPort::ReleaseHungUpLine() {
  // A dead descriptor would pin the device node: an adapter plugged back in would come back
  // under another name. The line has gone, so there are no modem lines to drop.
  hungUp_ = true;
  Opened = 0;
  CloseTerminal(Handle);
  Handle = kInvalidHandle;
  readAheadPos_ = 0;
  readAheadLen_ = 0;
  foundLineKept_ = false;
}

void SerialPort::Close() {
  if (Opened == 1) {
    SetModemLine(Handle, TIOCM_DTR, false);
    SetModemLine(Handle, TIOCM_RTS, false);
    Opened = 0;
  }
  if (Handle != kInvalidHandle) {
    // Output the line cannot send (stopped by XOFF) would hold close() up to the driver's
    // closing wait, half a minute on most UARTs; it is dropped instead.
    tcflush(Handle, TCOFLUSH);
    if (foundLineKept_) tcsetattr(Handle, TCSANOW, foundLine_.get());
    CloseTerminal(Handle);
    Handle = kInvalidHandle;
  }
  readAheadPos_ = 0;
  readAheadLen_ = 0;
  unsentLen_ = 0;
  hungUp_ = false;
  foundLineKept_ = false;
}

std::size_t SerialPort::BytesWaiting() const {
  std::size_t waiting = static_cast<std::size_t>(readAheadLen_ - readAheadPos_);
  int inDriver = 0;
  if (Opened == 1 && ioctl(Handle, FIONREAD, &inDriver) == 0 && inDriver > 0) {
    waiting += static_cast<std::size_t>(inDriver);
  }
  return waiting;
}

int SerialPort::ReadByte() {
  if (Opened != 1) return -1;
  if (readAheadPos_ < readAheadLen_) return readAhead_[readAheadPos_++];
  if (pumping_ && drained_) return -1;
  const ssize_t count = read(Handle, readAhead_, sizeof(readAhead_));
  drained_ = count < static_cast<ssize_t>(sizeof(readAhead_));
  if (count > 0) {
    readAheadLen_ = static_cast<int>(count);
    readAheadPos_ = 1;
    return readAhead_[0];
  }
  // With one byte wanted and non-blocking I/O, an empty line gives EAGAIN; 0 bytes or EIO means
  // the line hung up (adapter pulled out, the other end of a pseudo-terminal closed).
  if (count == 0 || errno == EIO) ReleaseHungUpLine();
  return -1;
}

std::uint32_t SerialPort::Write(const std::uint8_t* buffer, std::uint32_t count) {
  if (Opened != 1 || buffer == nullptr) return 0;
  const std::chrono::milliseconds budget{
      std::min<std::uint64_t>(std::uint64_t{count} * Timeouts.WriteTotalTimeoutMultiplier +
                                  Timeouts.WriteTotalTimeoutConstant,
                              kLongestWriteMs)};
  const auto deadline = std::chrono::steady_clock::now() + budget;

  std::uint32_t written = 0;
  while (written < count) {
    const ssize_t n = write(Handle, buffer + written, count - written);
    if (n > 0) {
      written += static_cast<std::uint32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EIO) {
      ReleaseHungUpLine();
      break;
    }
    if (n < 0 && errno != EAGAIN) break;

    // The driver's buffer is full: wait for room, but never past the deadline.
    const int waitMs = MillisecondsUntil(deadline);
    if (waitMs == 0) break;
    pollfd room{Handle, POLLOUT, 0};
    const int ready = poll(&room, 1, waitMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (room.revents & POLLOUT) == 0) {
      if ((room.revents & (POLLHUP | POLLERR)) != 0) ReleaseHungUpLine();
      break;
    }
  }
  return written;
}

// Bytes the driver takes at once, without waiting; -1 once the line has hung up (it is then
// released) or failed.
ssize_t SerialPort::WriteWithoutWaiting(const std::uint8_t* bytes, std::uint32_t count) {
  for (;;) {
    const ssize_t n = write(Handle, bytes, count);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return 0;
    if (errno == EIO) ReleaseHungUpLine();
    return -1;
  }
}

std::uint32_t SerialPort::WriteFrameNow(const std::uint8_t* frame, std::uint32_t count) {
  if (Opened != 1 || frame == nullptr || count == 0 || count > kLongestFrame) return 0;
  if (unsentLen_ > 0) {
    const ssize_t sent = WriteWithoutWaiting(unsent_, unsentLen_);
    if (sent < 0) return 0;
    unsentLen_ -= static_cast<std::uint32_t>(sent);
    std::memmove(unsent_, unsent_ + sent, unsentLen_);
    if (unsentLen_ > 0) return 0;  // still under way: this frame is dropped, not interleaved
  }
  const ssize_t sent = WriteWithoutWaiting(frame, count);
  if (sent <= 0) return 0;  // nothing of it went out: dropped whole
  unsentLen_ = count - static_cast<std::uint32_t>(sent);
  std::memcpy(unsent_, frame + sent, unsentLen_);
  return static_cast<std::uint32_t>(sent);
}

std::uint32_t SerialPort::CharTime() const {
  if (Dcb.BaudRate == 0) return kCharTimeAtZeroBaudUs;
  // Start bit, data bits, one stop bit; one more for parity and one more for longer stop bits.
  const std::uint64_t bits =
      std::uint64_t{Dcb.ByteSize} + 2 + (Dcb.Parity != 0 ? 1 : 0) + (Dcb.StopBits != 0 ? 1 : 0);
  return static_cast<std::uint32_t>(bits * kMicrosPerSecond / Dcb.BaudRate);
}

}  // namespace serial
