// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pseudo-terminal standing in for the acquisition device: the port opens its slave side by name
// ("pts/3"), the test plays the device on the master side.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "serial/SerialPort.h"

/// How long a test waits for bytes in flight before it gives up.
constexpr std::chrono::milliseconds kDataTimeout{2000};

class PseudoTerminal {
 public:
  PseudoTerminal() {
    int slave = -1;
    char path[128] = {};
    if (openpty(&master_, &slave, path, nullptr, nullptr) != 0) return;
    // Only the port under test holds the slave side, as it would a real device.
    close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    portName_ = std::string(path).substr(5);  // without "/dev/"
  }
  ~PseudoTerminal() { HangUp(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Ready() const { return master_ >= 0; }
  const std::string& PortName() const { return portName_; }
  /// The device's side; its line settings are those of the port's side.
  int MasterSide() const { return master_; }

  /// The device sends bytes to the port; false when the line did not take them all within
  /// kDataTimeout.
  bool Send(std::span<const std::uint8_t> bytes) const {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
      if (n <= 0 && !AwaitReady(master_, POLLOUT)) return false;
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  /// Throws away what the port sent, so that its writes never block.
  void Drain() const {
    std::uint8_t sink[256];
    while (read(master_, sink, sizeof(sink)) > 0) {
    }
  }

  /// What the port sent, up to count bytes, waiting at most kDataTimeout for them.
  std::vector<std::uint8_t> Receive(std::size_t count) const {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[256];
    while (bytes.size() < count) {
      const ssize_t n = read(master_, chunk, std::min(sizeof(chunk), count - bytes.size()));
      if (n > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
      } else if (!AwaitReady(master_, POLLIN)) {
        break;
      }
    }
    return bytes;
  }

  /// Whether the port sent anything that is still waiting here.
  bool NothingReceived() const {
    pollfd entry{master_, POLLIN, 0};
    return poll(&entry, 1, 0) == 0;
  }

  /// The device goes away: the master side closes.
  void HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  /// Waits at most kDataTimeout for fd to become ready for events.
  static bool AwaitReady(int fd, short events) {
    pollfd entry{fd, events, 0};
    return poll(&entry, 1, static_cast<int>(kDataTimeout.count())) > 0;
  }

 private:
  int master_ = -1;
  std::string portName_;
};

/// Waits at most kDataTimeout until count bytes wait on the port's descriptor; whether they do.
inline bool AwaitWaitingAtPort(int handle, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + kDataTimeout;
  int waiting = 0;
  while (ioctl(handle, FIONREAD, &waiting) == 0 && static_cast<std::size_t>(waiting) < count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd entry{handle, POLLIN, 0};
    poll(&entry, 1, 10);
  }
  return static_cast<std::size_t>(waiting) >= count;
}

/// Reads count bytes from the port, polling its handle between empty reads for at most
/// kDataTimeout in all.
inline std::vector<int> ReadBytes(serial::SerialPort& port, std::size_t count) {
  std::vector<int> bytes;
  const auto deadline = std::chrono::steady_clock::now() + kDataTimeout;
  while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
    const int byte = port.ReadByte();
    if (byte >= 0) {
      bytes.push_back(byte);
      continue;
    }
    pollfd entry{port.Handle, POLLIN, 0};
    poll(&entry, 1, 20);
  }
  return bytes;
}
