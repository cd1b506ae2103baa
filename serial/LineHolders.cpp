// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/LineHolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace serial {

namespace {

bool IsNumber(const char* name) {
  if (*name == '\0') return false;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
  }
  return true;
}

// Whether a descriptor listed in the folder `fds` (a /proc/PID/fd) is open on `device`; `skip`
// is a descriptor number to pass over, -1 for none.
bool FolderHolds(int fds, dev_t device, int skip) {
  DIR* folder = fdopendir(fds);
  if (folder == nullptr) {
    close(fds);
    return false;
  }
  bool holds = false;
  while (const dirent* entry = readdir(folder)) {
    if (!IsNumber(entry->d_name)) continue;
    if (skip >= 0 && std::atoi(entry->d_name) == skip) continue;
    struct stat status {};
    if (fstatat(dirfd(folder), entry->d_name, &status, 0) == 0 && S_ISCHR(status.st_mode) &&
        status.st_rdev == device) {
      holds = true;
      break;
    }
  }
  closedir(folder);
  return holds;
}

}  // namespace

bool OpenedElsewhere(dev_t device, int ownFd) {
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return false;
  const pid_t self = getpid();
  bool held = false;
  while (const dirent* entry = readdir(processes)) {
    if (!IsNumber(entry->d_name)) continue;
    char path[64];
    std::strcpy(path, entry->d_name);
    std::strcat(path, "/fd");
    const int fds = openat(dirfd(processes), path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fds < 0) continue;
    const int skip = std::atoi(entry->d_name) == self ? ownFd : -1;
    if (FolderHolds(fds, device, skip)) {
      held = true;
      break;
    }
  }
  closedir(processes);
  return held;
}

}  // namespace serial
