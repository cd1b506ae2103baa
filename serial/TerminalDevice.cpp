// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/TerminalDevice.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/major.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "serial/LineHolders.h"
#include "serial/SerialLineDevice.h"
#include "serial/TerminalInUse.h"

namespace serial {

namespace {

bool IsCharacterDevice(const struct stat& status) {
  return S_ISCHR(status.st_mode);
}

DeviceOpenCall deviceOpen = nullptr;

int OpenDevice(const char* path, int flags) {
  return deviceOpen != nullptr ? deviceOpen(path, flags) : open(path, flags);
}

// The line's exclusive flag (TIOCEXCL) lets root open it anyway, so it is asked for. Once the
// advisory lock is ours, no live KARU holds the line; a flag still set belongs to a program that
// died without clearing it, unless some descriptor besides ours still has the line open.
// Kernels without the query count as not held.
bool HeldExclusivelyElsewhere(int fd, dev_t device) {
  int exclusive = 0;
  if (ioctl(fd, TIOCGEXCL, &exclusive) != 0 || exclusive == 0) return false;
  return OpenedElsewhere(device, fd);
}

// What an errno of stat or open means to the user.
PortFailure FailureOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
      return PortFailure::NotFound;
    case EACCES:
    case EPERM:
      return PortFailure::Permission;
    case EBUSY:
      return PortFailure::Busy;
    default:
      return PortFailure::Other;
  }
}

}  // namespace

void SetDeviceOpenCall(DeviceOpenCall call) {
  deviceOpen = call;
}

int OpenExclusiveTerminal(const char* path, PortFailure& failure) {
  // Opening a device may act on it (a watchdog arms, a console turns raw), so only a serial line,
  // told by its device number, is opened at all.
  struct stat named {};
  if (stat(path, &named) != 0) {
    failure = FailureOfErrno(errno);
    return -1;
  }
  if (!IsCharacterDevice(named) || !IsSerialLineDevice(named.st_rdev)) {
    failure = PortFailure::NotSerial;
    return -1;
  }
  // Someone's terminal, or the console, looks like any line: writing frames into it would land
  // on a user's screen, and reading would swallow what they type.
  switch (TerminalUseOf(named.st_rdev)) {
    case TerminalUse::Terminal:
      failure = PortFailure::TerminalInUse;
      return -1;
    case TerminalUse::Console:
      failure = PortFailure::SystemConsole;
      return -1;
    case TerminalUse::Free:
      break;
  }
  const int fd = OpenDevice(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    failure = FailureOfErrno(errno);
    return -1;
  }
  // fstat again: the name may have been replaced between the two looks.
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !IsCharacterDevice(opened) || opened.st_rdev != named.st_rdev ||
      isatty(fd) != 1) {
    failure = PortFailure::NotSerial;
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0 || HeldExclusivelyElsewhere(fd, opened.st_rdev)) {
    failure = PortFailure::Busy;
  } else if (ioctl(fd, TIOCNXCL) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    failure = PortFailure::Other;
  } else {
    failure = PortFailure::None;
    return fd;
  }
  close(fd);
  return -1;
}

void CloseTerminal(int fd) {
  // The exclusive flag belongs to the line, not to this descriptor: other descriptors opened
  // before ours would keep it set after we are gone.
  ioctl(fd, TIOCNXCL);
  close(fd);
}

bool MakeNonBlocking(int fd) {
  const int status = fcntl(fd, F_GETFL);
  return status >= 0 && fcntl(fd, F_SETFL, status | O_NONBLOCK) == 0;
}

bool IsPseudoTerminal(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !IsCharacterDevice(status)) return false;
  const unsigned int kind = major(status.st_rdev);
  return kind == PTY_SLAVE_MAJOR ||
         (kind >= UNIX98_PTY_SLAVE_MAJOR && kind < UNIX98_PTY_SLAVE_MAJOR + UNIX98_PTY_MAJOR_COUNT);
}

bool SetModemLine(int fd, int line, bool raised) {
  if (ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &line) == 0) return true;
  return IsPseudoTerminal(fd);
}

}  // namespace serial
