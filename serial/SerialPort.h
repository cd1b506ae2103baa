// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One serial port: name, line settings, open and configure (raw termios), one-byte reads that never
// wait, writes with a bounded wait, close. States: closed (no handle), half-open (handle held but a
// configuration step failed, Opened 0), open (Opened 1).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "serial/PortFailure.h"

struct termios;

namespace serial {

/// The time-outs last given to the port, in the units of the original line settings.
struct CommTimeouts {
  std::uint32_t ReadIntervalTimeout;
  std::uint32_t ReadTotalTimeoutMultiplier;
  std::uint32_t ReadTotalTimeoutConstant;
  std::uint32_t WriteTotalTimeoutMultiplier;  ///< ms per byte
  std::uint32_t WriteTotalTimeoutConstant;    ///< ms
};

/// The line settings last given to the port.
struct DeviceControlBlock {
  std::uint32_t BaudRate;
  std::uint8_t ByteSize;
  std::uint8_t Parity;
  std::uint8_t StopBits;
  std::uint32_t
      Flags;  ///< low 15 bits as the original flag word: 0x1091 for 8N1 without flow control
  char XonChar, XoffChar, ErrorChar, EofChar, EvtChar;
};

class SerialPort {
 public:
  static constexpr int kInvalidHandle = -1;

  SerialPort();
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  /// DevicePath = "/dev/" + the whole port name; a leading "/dev/" of the name is taken off first.
  bool SetPort(std::string_view name);
  bool SetBaudText(std::string_view text);
  bool SetByteSizeText(std::string_view text);
  bool SetParityText(std::string_view text);
  bool SetStopBitsText(std::string_view text);
  bool SetOutX(std::int8_t flag);
  bool SetInX(std::int8_t flag);
  bool SetXonChar(std::uint8_t c);
  bool SetXoffChar(std::uint8_t c);

  bool Open();
  void Close();
  /// Closes and opens again under the same name, as the quiet reconnection retries. A
  /// pseudo-terminal's own name (NamesPseudoTerminalItself: pts/3, not a link to one) is not
  /// opened: once the pty KARU had is gone, or when none was open, its number belongs to the next
  /// pty made, a new terminal's before its session takes it. It fails with
  /// PseudoTerminalNotRetried then.
  bool Reopen();
  /// Why the last Open failed; None after a successful one or before any.
  PortFailure LastFailure() const { return lastFailure_; }
  /// Whether the line hung up (adapter pulled out, other end gone) since the last Open or Close.
  /// The descriptor is released at once then; choosing the port again reopens it.
  bool HungUp() const { return hungUp_; }
  /// The next waiting byte 0..255, or -1 at once when none waits or the port is not open.
  int ReadByte();
  /// Bytes received and not yet read: those of the read-ahead and those the driver holds.
  std::size_t BytesWaiting() const;
  /// Starts one pump of the line (a tick's reading). Until the next BeginPump, a read that does
  /// not fill the read-ahead is the last: the line was empty at that moment, and bytes still on
  /// their way wait for the next pump rather than cost another system call now.
  void BeginPump() {
    pumping_ = true;
    drained_ = false;
  }
  /// Writes count bytes within count x multiplier + 500 ms; returns how many were written.
  std::uint32_t Write(const std::uint8_t* buffer, std::uint32_t count);
  /// Hands a frame to the line without ever waiting, whole or not at all: when the line has no
  /// room now (a device that stopped reading) the frame is dropped, as the next one supersedes
  /// it. Should the driver take only part of it, the rest goes out before anything else, and
  /// newer frames are dropped until it has: the device never sees a frame split by another.
  /// Returns the bytes of this frame taken now. Frames of up to kLongestFrame bytes.
  std::uint32_t WriteFrameNow(const std::uint8_t* frame, std::uint32_t count);
  static constexpr std::uint32_t kLongestFrame = 64;
  /// Microseconds one character takes on the line at the settings in Dcb; 4000 at 0 baud.
  std::uint32_t CharTime() const;

  // Fields, in the order of the original record.
  std::string DevicePath;  ///< "/dev/" and the port name, of any length: a stable link such as
                           ///< "serial/by-id/usb-...-port0" is far longer than a ttyUSB0
  std::uint32_t BaudRate;
  std::uint8_t ByteSize;
  std::uint8_t Parity;
  std::uint8_t StopBits;
  std::int32_t OutX;
  std::int32_t InX;
  std::uint8_t XonChar;
  std::uint8_t XoffChar;
  CommTimeouts Timeouts;
  DeviceControlBlock Dcb;
  int Handle;
  std::int32_t Opened;

 private:
  // Read-ahead, so that a byte costs no system call; dropped by Close. It holds more than a pump
  // takes, so that a pump needs at most one read.
  std::uint8_t readAhead_[1024];
  int readAheadPos_ = 0;
  int readAheadLen_ = 0;
  bool pumping_ = false;  ///< BeginPump has been called: a short read ends the pump's reading
  bool drained_ = false;  ///< this pump's reading has ended
  bool hungUp_ = false;
  // The tail of a frame the driver took only in part; it goes out before any newer frame.
  std::uint8_t unsent_[kLongestFrame];
  std::uint32_t unsentLen_ = 0;
  PortFailure lastFailure_ = PortFailure::None;
  // The line settings found when the handle was opened, put back when it is closed: a line is
  // left as KARU found it.
  std::unique_ptr<termios> foundLine_;
  bool foundLineKept_ = false;

  void Fail(PortFailure cause);  ///< records why Open fails and sets Opened 0
  void ReleaseHungUpLine();
  ssize_t WriteWithoutWaiting(const std::uint8_t* bytes, std::uint32_t count);
};

}  // namespace serial
