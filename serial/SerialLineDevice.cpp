// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/SerialLineDevice.h"

#include <linux/magic.h>
#include <linux/major.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "serial/TerminalInUse.h"

namespace serial {

namespace {

// Device numbers of the tty class that are no serial line.
constexpr unsigned kControllingTerminalMinor = 0;  // 5:0 /dev/tty
constexpr unsigned kSystemConsoleMinor = 1;        // 5:1 /dev/console
constexpr unsigned kMultiplexerMinor = 2;          // 5:2 /dev/ptmx, /dev/pts/ptmx
constexpr unsigned kVirtualConsoleCount = 64;      // 4:0 to 4:63, tty0 to tty63

bool IsPseudoTerminalSlave(unsigned kind) {
  return kind >= UNIX98_PTY_SLAVE_MAJOR && kind < UNIX98_PTY_SLAVE_MAJOR + UNIX98_PTY_MAJOR_COUNT;
}

bool IsConsoleOrMultiplexer(unsigned kind, unsigned number) {
  if (kind == TTYAUX_MAJOR) {
    return number == kControllingTerminalMinor || number == kSystemConsoleMinor ||
           number == kMultiplexerMinor;
  }
  return kind == TTY_MAJOR && number < kVirtualConsoleCount;
}

// The kernel files each character device it knows under /sys/dev/char/MAJOR:MINOR, with a link
// "subsystem" to its class.
bool InTtyClass(dev_t device) {
  char link[64];
  std::snprintf(link, sizeof(link), "/sys/dev/char/%u:%u/subsystem", major(device), minor(device));
  char target[256];
  const ssize_t length = readlink(link, target, sizeof(target) - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  const char* last = std::strrchr(target, '/');
  return std::strcmp(last != nullptr ? last + 1 : target, "tty") == 0;
}

}  // namespace

bool IsSerialLineDevice(dev_t device) {
  const unsigned kind = major(device);
  const unsigned number = minor(device);
  if (IsConsoleOrMultiplexer(kind, number)) return false;
  const dev_t ownTerminal = OwnControllingTerminal();
  if (ownTerminal != 0 && device == ownTerminal) return false;
  // Pseudo-terminal slaves have no entry under /sys; their number range is theirs alone.
  return IsPseudoTerminalSlave(kind) || InTtyClass(device);
}

bool NamesPseudoTerminalItself(const char* path) {
  struct stat named {};
  // A link is the maker's name for a device (udev's by-id, a bridge's), not a number's.
  if (lstat(path, &named) == 0) {
    return S_ISCHR(named.st_mode) && IsPseudoTerminalSlave(major(named.st_rdev));
  }
  // No such node now: a name in devpts is a number that the next pty made may take.
  const std::string name(path);
  const std::size_t slash = name.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  struct statfs system {};
  return statfs(folder.c_str(), &system) == 0 && system.f_type == DEVPTS_SUPER_MAGIC;
}

}  // namespace serial
