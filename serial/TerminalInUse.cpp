// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/TerminalInUse.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace serial {

namespace {

constexpr int kStandardDescriptors = 3;

// Reads up to `size` - 1 bytes of a small /proc file into `buffer`, ended by a zero; the length,
// or -1.
ssize_t ReadSmallFile(const char* path, char* buffer, std::size_t size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t length = 0;
  while (length + 1 < size) {
    const ssize_t got = read(fd, buffer + length, size - 1 - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += static_cast<std::size_t>(got);
  }
  close(fd);
  buffer[length] = '\0';
  return static_cast<ssize_t>(length);
}

bool ControllingTerminalOfAnyProcess(dev_t device) {
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(processes)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    char path[300];  // "/proc/" and a name of up to 255 bytes
    std::snprintf(path, sizeof(path), "/proc/%s/stat", entry->d_name);
    char stat[1024];
    // A process that ended meanwhile has no file any more, and is nobody's terminal user.
    if (ReadSmallFile(path, stat, sizeof(stat)) <= 0) continue;
    if (ControllingTerminalInStat(stat) == device) {
      found = true;
      break;
    }
  }
  closedir(processes);
  return found;
}

bool OnOwnStandardDescriptor(dev_t device) {
  for (int fd = 0; fd < kStandardDescriptors; ++fd) {
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == device) {
      return true;
    }
  }
  return false;
}

}  // namespace

dev_t ControllingTerminalInStat(const char* stat) {
  // The command name in field 2 may hold blanks and parentheses: the fields after it are
  // counted from its last closing parenthesis.
  const char* end = std::strrchr(stat, ')');
  if (end == nullptr) return 0;
  char state = 0;
  long parent = 0, group = 0, session = 0;
  unsigned long terminal = 0;
  if (std::sscanf(end + 1, " %c %ld %ld %ld %lu", &state, &parent, &group, &session, &terminal) !=
      5) {
    return 0;
  }
  // The kernel's encoding of tty_nr: the minor's low byte, the major, then the minor's rest.
  const unsigned kind = (terminal >> 8) & 0xFFF;
  const unsigned number = (terminal & 0xFF) | ((terminal >> 12) & 0xFFF00);
  return terminal == 0 ? 0 : makedev(kind, number);
}

dev_t OwnControllingTerminal() {
  char stat[1024];
  if (ReadSmallFile("/proc/self/stat", stat, sizeof(stat)) <= 0) return 0;
  return ControllingTerminalInStat(stat);
}

bool ListedAsConsole(std::string_view consoles, dev_t device) {
  while (!consoles.empty()) {
    const std::size_t end = consoles.find('\n');
    std::string_view line = consoles.substr(0, end);
    consoles = end == std::string_view::npos ? std::string_view() : consoles.substr(end + 1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    const std::size_t blank = line.find_last_of(' ');
    const std::string_view numbers = line.substr(blank == std::string_view::npos ? 0 : blank + 1);
    const std::size_t colon = numbers.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == numbers.size()) continue;
    unsigned kind = 0, number = 0;
    bool digits = true;
    for (std::size_t i = 0; i < numbers.size() && digits; ++i) {
      if (i == colon) continue;
      const char c = numbers[i];
      digits = c >= '0' && c <= '9';
      unsigned& field = i < colon ? kind : number;
      if (digits) field = field * 10 + static_cast<unsigned>(c - '0');
      if (field > 0xFFFFF) digits = false;
    }
    if (digits && makedev(kind, number) == device) return true;
  }
  return false;
}

TerminalUse TerminalUseOf(dev_t device) {
  char consoles[4096];
  if (ReadSmallFile("/proc/consoles", consoles, sizeof(consoles)) > 0 &&
      ListedAsConsole(consoles, device)) {
    return TerminalUse::Console;
  }
  if (OnOwnStandardDescriptor(device) || ControllingTerminalOfAnyProcess(device)) {
    return TerminalUse::Terminal;
  }
  return TerminalUse::Free;
}

}  // namespace serial
