// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/StagedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace record {

namespace {

constexpr int kMaxSymlinkHops = 40;    ///< as the kernel's own limit on a path lookup
constexpr mode_t kNewFileMode = 0666;  ///< the umask takes away from it, as for any new file
constexpr mode_t kPermissionBits = 07777;
constexpr int kMaxTemporaryNames = 100;  ///< names of this process tried before giving up

bool unnamedAllowed = true;

/// The path that a chain of symlinks ends at (the path itself when it is no symlink); empty on a
/// loop or a chain too long to follow.
std::string FollowSymlinks(const std::string& path) {
  std::filesystem::path current(path);
  for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
      return current.string();
    }
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) return {};
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return {};
}

/// ".NAME.PID-N": a temporary name that only this process makes, so that two exports to the same
/// file never write into each other's.
std::string TemporaryName(const std::string& name, int attempt) {
  std::string temporary(".");
  temporary.append(name).append(".").append(std::to_string(::getpid()));
  temporary.append("-").append(std::to_string(attempt));
  return temporary;
}

std::string FolderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

/// What a path that is no regular file names, in the words of a refusal; nullptr for a file.
const char* KindOtherThanFile(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return S_ISREG(mode) ? nullptr : "not a regular file";
}

}  // namespace

void SetUnnamedStagingAllowed(bool allowed) {
  unnamedAllowed = allowed;
}

StagedFile::StagedFile(const std::string& path, OtherThanFile otherThanFile) {
  target_ = FollowSymlinks(path);
  if (target_.empty()) {
    errno = ELOOP;
    Fail();
    return;
  }
  struct stat old {};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode) && otherThanFile == OtherThanFile::Refuse) {
    // Never opened: a FIFO without a reader would make the export wait.
    error_ = std::string(KindOtherThanFile(old.st_mode)) + ", not a file";
    return;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    // A FIFO, a device or a folder: nothing to replace (and /dev must never get a file).
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0 || (stream_ = ::fdopen(fd_, "w")) == nullptr) Fail();
    return;
  }
  staged_ = true;
  keepMode_ = exists;
  keptMode_ = old.st_mode & kPermissionBits;
  const std::filesystem::path target(target_);
  name_ = target.filename().string();
  if (name_.empty()) {
    errno = EISDIR;  // "out/": a folder that does not exist yet
    Fail();
    return;
  }
  folder_ = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) {
    Fail();
    return;
  }
  if (unnamedAllowed) {
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
    // EOPNOTSUPP: a file system without unnamed files (older kernels say EISDIR or EINVAL).
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      Fail();
      return;
    }
  }
  for (int attempt = 0; fd_ < 0 && attempt < kMaxTemporaryNames; ++attempt) {
    const std::string name = TemporaryName(name_, attempt);
    // O_EXCL with O_NOFOLLOW: a file or a symlink already at the name is never written through.
    fd_ = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   kNewFileMode);
    if (fd_ >= 0) {
      temporaryName_ = name;
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (fd_ < 0 || (stream_ = ::fdopen(fd_, "w")) == nullptr) Fail();
}

StagedFile::~StagedFile() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  if (!temporaryName_.empty()) ::unlinkat(folder_, temporaryName_.c_str(), 0);
  if (folder_ >= 0) ::close(folder_);
}

bool StagedFile::Fail() {
  error_ = std::strerror(errno);
  // Nothing is left of the new file: its stream goes, and its temporary name with it.
  if (stream_ != nullptr) {
    std::fclose(stream_);
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  stream_ = nullptr;
  fd_ = -1;
  if (!temporaryName_.empty()) ::unlinkat(folder_, temporaryName_.c_str(), 0);
  temporaryName_.clear();
  return false;
}

// The unnamed file gets a temporary name for its rename over the older file. The path through
// /proc needs no privilege; AT_EMPTY_PATH serves where /proc is not mounted.
bool StagedFile::Link() {
  std::string self("/proc/self/fd/");
  self.append(std::to_string(fd_));
  for (int attempt = 0; attempt < kMaxTemporaryNames; ++attempt) {
    const std::string name = TemporaryName(name_, attempt);
    if (::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && ::linkat(fd_, "", folder_, name.c_str(), AT_EMPTY_PATH) == 0)) {
      temporaryName_ = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool StagedFile::Commit() {
  if (stream_ == nullptr || committed_) return false;
  if (!staged_) {
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    fd_ = -1;
    if (!closed) return Fail();
    committed_ = true;
    return true;
  }
  if (std::fflush(stream_) != 0 || (keepMode_ && ::fchmod(fd_, keptMode_) != 0) ||
      ::fsync(fd_) != 0) {
    return Fail();
  }
  if (temporaryName_.empty() && !Link()) return Fail();
  const bool closed = std::fclose(stream_) == 0;  // a late write error shows here
  stream_ = nullptr;
  fd_ = -1;
  if (!closed || ::renameat(folder_, temporaryName_.c_str(), folder_, name_.c_str()) != 0) {
    return Fail();
  }
  temporaryName_.clear();
  committed_ = true;
  ::fsync(folder_);  // the new name reaches the disk; a folder that cannot be synced is no failure
  return true;
}

}  // namespace record
