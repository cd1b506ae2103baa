#include "serial/TerminalDevice.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/major.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

bool IsCharacterDevice(const struct stat& status) {
  return S_ISCHR(status.st_mode);
}

// Another program may hold the line with TIOCEXCL alone; that does not stop root from opening it,
// so the flag is asked for. Kernels without the query count as not held.
bool HeldExclusivelyElsewhere(int fd) {
  int exclusive = 0;
  return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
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

bool IsSafeDeviceName(std::string_view name) {
  if (!name.empty() && name.front() == '/') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

int OpenExclusiveTerminal(const char* path, PortFailure& failure) {
  // Opening a FIFO or a device may act on it, so only character devices are opened at all.
  struct stat status {};
  if (stat(path, &status) != 0) {
    failure = FailureOfErrno(errno);
    return -1;
  }
  if (!IsCharacterDevice(status)) {
    failure = PortFailure::NotSerial;
    return -1;
  }
  const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    failure = FailureOfErrno(errno);
    return -1;
  }
  // fstat again: the name may have been replaced between the two looks.
  if (fstat(fd, &status) != 0 || !IsCharacterDevice(status) || isatty(fd) != 1) {
    failure = PortFailure::NotSerial;
  } else if (HeldExclusivelyElsewhere(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    failure = PortFailure::Busy;
  } else if (ioctl(fd, TIOCEXCL) != 0) {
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
