// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/LineEndpoint.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "wire/StandardSpeeds.h"

namespace sim {

namespace {

constexpr std::string_view kDevPrefix = "/dev/";

// Reads errno, so it has to be called before any other call that could change it.
std::string SystemError(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// `speed` is used only when `setSpeed` is true; otherwise the terminal keeps the speed it has.
bool MakeRaw(int fd, speed_t speed, bool setSpeed) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  // CLOCAL ignores the modem control lines and CREAD turns the receiver on. The two lines after it
  // choose one stop bit, no parity and no flow control, so that XON and XOFF values in the data
  // pass through as plain bytes.
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (setSpeed && (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0)) return false;
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

// The error text is already built when this closes `fd`, so a close that changes errno cannot
// alter the message.
OpenedLine Failed(std::string error, int fd = -1) {
  if (fd >= 0) close(fd);
  OpenedLine line;
  line.Error = std::move(error);
  return line;
}

}  // namespace

std::string PortNameOf(std::string_view devicePath) {
  if (devicePath.starts_with(kDevPrefix)) devicePath.remove_prefix(kDevPrefix.size());
  return std::string(devicePath);
}

std::string DevicePathOf(std::string_view name) {
  if (name.starts_with("/")) return std::string(name);
  return std::string(kDevPrefix) + std::string(name);
}

OpenedLine OpenPseudoTerminal() {
  // O_NOCTTY keeps the terminal from becoming the process's controlling terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0) return Failed(SystemError("cannot create a pseudo-terminal"));
  // The slave can be opened only after both calls have succeeded, so they come before the open
  // below.
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    return Failed(SystemError("cannot unlock the pseudo-terminal"), master);
  }
  char path[128];
  if (ptsname_r(master, path, sizeof path) != 0) {
    return Failed(SystemError("cannot name the pseudo-terminal"), master);
  }
  // The slave keeps its line settings while the master is open; opening it once also makes
  // the master report a hang-up until the program opens the port.
  const int slave = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return Failed(SystemError(std::string("cannot open ") + path), master);
  const bool raw = MakeRaw(slave, B0, false);
  // The text is taken before the slave is closed, since close() may overwrite the errno that
  // MakeRaw() left.
  const std::string rawError = raw ? std::string() : SystemError("cannot set raw mode");
  close(slave);
  if (!raw) return Failed(rawError, master);
  OpenedLine line;
  line.Fd = master;
  line.PortName = PortNameOf(path);
  return line;
}

OpenedLine OpenSerialDevice(std::string_view name, std::uint32_t baud) {
  const std::string path = DevicePathOf(name);
  speed_t speed{};
  // The speed is looked up before the device is opened, so an unsupported one is reported without
  // touching the port.
  if (!wire::StandardSpeedCode(baud, speed)) {
    return Failed("cannot open " + path + ": " + std::to_string(baud) +
                  " baud is not a speed that a serial device can be set to here");
  }
  // O_NONBLOCK also keeps open() from waiting for a carrier signal, which it could do because
  // CLOCAL is set only later, in MakeRaw().
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failed(SystemError("cannot open " + path));
  // A path such as /dev/null opens without trouble but has no line settings, so it is turned away
  // here with a message of its own.
  if (!isatty(fd)) return Failed("cannot open " + path + ": not a terminal device", fd);
  if (!MakeRaw(fd, speed, true)) return Failed(SystemError("cannot configure " + path), fd);
  OpenedLine line;
  line.Fd = fd;
  line.PortName = PortNameOf(path);
  return line;
}

}  // namespace sim
