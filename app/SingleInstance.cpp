#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {
constexpr char kLockName[] = "karu_app";
}

std::string SingleInstanceLockPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/" + kLockName;
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) temp = "/tmp";
  return (temp / (std::string(kLockName) + "-" + std::to_string(getuid()))).string();
}

bool AcquireSingleInstanceLock() {
  // O_NOFOLLOW: a link planted in a shared temporary folder must not redirect the lock file.
  const int fd =
      open(SingleInstanceLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // held until the process ends; never closed
  const bool heldByAnother = errno == EWOULDBLOCK;
  close(fd);
  return !heldByAnother;
}
