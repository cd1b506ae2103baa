// SPDX-License-Identifier: GPL-3.0-or-later
// A disk that crawls or stops, laid under the real, unchanged karu with LD_PRELOAD by the tests
// of a slow save. It acts only on files in the folder KARU_SLOW_DISK_FOLDER names (a canonical
// path); KARU_SLOW_DISK says how:
//   crawl         each write takes at most 64 bytes, a quarter of a second after it was asked for:
//                 a disk that is slow but moving
//   stuck-write   a write never returns: a disk or a network server that has stopped
//   stuck-rename  a rename into the folder never returns
// A call that stops first makes the file KARU_SLOW_DISK_STOPPED names, if one is named, so that a
// test knows the program hangs. KARU_SLOW_DISK_NO_UNNAMED=1 makes the folder's file system one
// that cannot create unnamed files (O_TMPFILE fails with EOPNOTSUPP, as on several network file
// systems).

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kCrawlBytes = 64;
constexpr long kCrawlNanoseconds = 250'000'000;

std::string_view Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

/// Whether fd is the slow folder itself, or a file in it (named or not).
bool InSlowFolder(int fd) {
  const std::string_view folder = Setting("KARU_SLOW_DISK_FOLDER");
  if (folder.empty()) return false;
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t length = readlink(link, target, sizeof target);
  if (length < 0) return false;
  const std::string_view named(target, static_cast<std::size_t>(length));
  return named.starts_with(folder) &&
         (named.size() == folder.size() || named[folder.size()] == '/');
}

[[noreturn]] void StopForever() {
  const std::string_view stopped = Setting("KARU_SLOW_DISK_STOPPED");
  if (!stopped.empty()) close(creat(stopped.data(), 0600));
  for (;;) pause();
}

void Crawl() {
  timespec left{0, kCrawlNanoseconds};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

template <class Function>
Function* Next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

bool RefusesUnnamedFile(int folder, int flags) {
  return (flags & O_TMPFILE) == O_TMPFILE && Setting("KARU_SLOW_DISK_NO_UNNAMED") == "1" &&
         InSlowFolder(folder);
}

/// The mode argument of open calls that take one.
mode_t ModeOf(int flags, va_list arguments) {
  const bool takesMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return takesMode ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, std::size_t size) {
  static auto* const next = Next<ssize_t(int, const void*, std::size_t)>("write");
  if (InSlowFolder(fd)) {
    const std::string_view how = Setting("KARU_SLOW_DISK");
    if (how == "stuck-write") StopForever();
    if (how == "crawl") {
      Crawl();
      size = std::min(size, kCrawlBytes);
    }
  }
  return next(fd, data, size);
}

int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) {
  static auto* const next = Next<int(int, const char*, int, const char*)>("renameat");
  if (Setting("KARU_SLOW_DISK") == "stuck-rename" && InSlowFolder(newFolder)) StopForever();
  return next(oldFolder, oldName, newFolder, newName);
}

int openat(int folder, const char* path, int flags, ...) {
  static auto* const next = Next<int(int, const char*, int, ...)>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (RefusesUnnamedFile(folder, flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return next(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  static auto* const next = Next<int(int, const char*, int, ...)>("openat64");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (RefusesUnnamedFile(folder, flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return next(folder, path, flags, mode);
}

}  // extern "C"
