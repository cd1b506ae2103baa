// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace app::platform {

namespace {

constexpr char kLockName[] = "karu_app";
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kLockFileMode = 0600;

// The folder at path, opened without following a symlink at its end, when this user owns it.
int OpenOwnFolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    close(fd);
    return -1;
  }
  return fd;
}

// O_NOFOLLOW: a link planted in place of the lock file must not redirect it.
int OpenLockIn(int folder) {
  const int fd = openat(folder, kLockName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                        kLockFileMode);
  close(folder);
  return fd;
}

int OpenInRuntimeFolder(const std::string& runtimeFolder) {
  if (runtimeFolder.empty() || runtimeFolder.front() != '/') return -1;
  const int folder = OpenOwnFolder(runtimeFolder);
  return folder < 0 ? -1 : OpenLockIn(folder);
}

int OpenInPrivateFolder(const std::string& fallbackRoot) {
  const std::string path = fallbackRoot + "/karu-" + std::to_string(geteuid());
  if (mkdir(path.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return -1;
  const int folder = OpenOwnFolder(path);
  if (folder < 0) return -1;
  struct stat info {};
  // Ours but opened up by hand: private again, or others could plant files in it.
  if (fstat(folder, &info) != 0 ||
      ((info.st_mode & 07777) != kPrivateFolderMode && fchmod(folder, kPrivateFolderMode) != 0)) {
    close(folder);
    return -1;
  }
  return OpenLockIn(folder);
}

}  // namespace

int OpenSingleInstanceLockFile(const std::string& runtimeFolder, const std::string& fallbackRoot) {
  const int fd = OpenInRuntimeFolder(runtimeFolder);
  return fd >= 0 ? fd : OpenInPrivateFolder(fallbackRoot);
}

SingleInstanceLock AcquireSingleInstanceLock() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const int fd = OpenSingleInstanceLockFile(runtime ? runtime : "", kSingleInstanceFallbackRoot);
  if (fd < 0) return SingleInstanceLock::NoPlaceForTheLock;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return SingleInstanceLock::Taken;  // never closed
  const bool heldByAnother = errno == EWOULDBLOCK;
  close(fd);
  return heldByAnother ? SingleInstanceLock::HeldByAnother : SingleInstanceLock::NoPlaceForTheLock;
}

}  // namespace app::platform
