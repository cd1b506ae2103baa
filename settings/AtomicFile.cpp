// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace settings {

namespace {

constexpr int kMaxSymlinkHops = 40;  ///< as the kernel's own limit on a path lookup
constexpr std::size_t kReadChunkBytes = 64 * 1024;
constexpr mode_t kNewFileMode = 0666;  ///< the umask takes away from it, as for any new file
constexpr mode_t kPermissionBits = 07777;
constexpr char kTemporarySuffix[] = ".tmp";

/// Closes the descriptor when the scope ends, unless Close() already did.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  /// Closes now and tells whether the close reported no error (a late write error shows here).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

/// The errno of the step that has just failed, taken before any clean-up can change it.
std::error_code LastError() {
  return {errno, std::generic_category()};
}

/// ".NAME.tmp", the temporary file's name beside NAME; appended piece by piece, since GCC 12's
/// -Wrestrict misreads a chain of operator+ on a fresh string.
std::string TemporaryNameFor(std::string_view name) {
  std::string temporary;
  temporary.reserve(1 + name.size() + sizeof kTemporarySuffix);
  temporary.append(".").append(name).append(kTemporarySuffix);
  return temporary;
}

ReplaceProgressHook progressHook = nullptr;
/// The path of the replace under way on this thread; nullptr between replaces.
thread_local const std::string* replacing = nullptr;

/// Tells the progress hook that the replace under way has completed a step.
void Progressed() {
  if (progressHook != nullptr && replacing != nullptr) progressHook(*replacing);
}

/// Marks a replace as under way on this thread for as long as it lives, and tells its start.
class ReplaceUnderWay {
 public:
  explicit ReplaceUnderWay(const std::string& path) {
    replacing = &path;
    Progressed();
  }
  ~ReplaceUnderWay() { replacing = nullptr; }
  ReplaceUnderWay(const ReplaceUnderWay&) = delete;
  ReplaceUnderWay& operator=(const ReplaceUnderWay&) = delete;
};

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
    Progressed();
  }
  return true;
}

std::string FolderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

/// Creates the named temporary file anew. One that is already there was left by a replace that
/// was killed before its rename: it is removed and created again, never written through, so that a
/// symlink or another user's file in its place is not followed or reused.
int CreateNamedTemporaryFile(const std::string& temporaryPath) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  const int fd = ::open(temporaryPath.c_str(), kFlags, kNewFileMode);
  if (fd >= 0 || errno != EEXIST) return fd;
  if (::unlink(temporaryPath.c_str()) != 0) return -1;
  return ::open(temporaryPath.c_str(), kFlags, kNewFileMode);
}

bool unnamedTemporariesAllowed = true;

/// Creates a file in the folder that has no name yet, so that a kill while it is written leaves
/// nothing behind. -1 with errno EOPNOTSUPP when the folder's file system cannot do it (older
/// kernels say EISDIR or EINVAL), or when tests have turned it off.
int CreateUnnamedTemporaryFile(int folder) {
  if (!unnamedTemporariesAllowed) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
  if (fd < 0 && (errno == EISDIR || errno == EINVAL)) errno = EOPNOTSUPP;
  return fd;
}

/// Gives the unnamed file open on fd the name in the folder. The path through /proc needs no
/// privilege; AT_EMPTY_PATH serves where /proc is not mounted, if the process may use it. A file
/// already at the name is a temporary file left by a replace killed before its rename: it is
/// removed (a symlink there is removed, not followed) and the link made again. A folder there
/// stays, and the link fails.
bool LinkUnnamedFile(int fd, int folder, const char* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const auto link = [&] {
    return ::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0 ||
           (errno == ENOENT && ::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0);
  };
  if (link()) return true;
  if (errno != EEXIST || ::unlinkat(folder, name, 0) != 0) return false;
  return link();
}

/// Whether the name in the folder still names the file that is open on fd: another program
/// removing and recreating the temporary file meanwhile must not get its file renamed into place.
/// When not, failure says why.
bool StillNames(int folder, const char* name, const struct stat& opened, std::error_code& failure) {
  struct stat now {};
  if (::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) != 0) {
    failure = LastError();
    return false;
  }
  if (now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) return true;
  failure = std::make_error_code(std::errc::file_exists);  // another file took the name meanwhile
  return false;
}

/// Writes the text into the new file open on fd, with the old file's permission bits when there
/// was one, and flushes it to the disk. When it fails, failure says why.
bool FillNewFile(int fd, std::string_view text, const struct stat* oldInfo, struct stat& opened,
                 std::error_code& failure) {
  const bool filled =
      ::fstat(fd, &opened) == 0 &&
      (oldInfo == nullptr || ::fchmod(fd, oldInfo->st_mode & kPermissionBits) == 0) &&
      WriteAll(fd, text) && ::fsync(fd) == 0;
  if (!filled) failure = LastError();  // before the hook, which may change errno
  Progressed();
  return filled;
}

/// Removes the temporary files that earlier versions named ".NAME.tmp" and random digits, and
/// left behind when they were killed. Nothing else is touched.
void RemoveNumberedTemporaries(const std::filesystem::path& target) {
  const std::string stem = TemporaryNameFor(target.filename().string());
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(FolderOf(target), error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
    const bool digits = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()),
                                    name.end(), [](char c) { return c >= '0' && c <= '9'; });
    std::error_code ignored;
    if (digits && entry.is_regular_file(ignored)) std::filesystem::remove(entry.path(), ignored);
  }
}

}  // namespace

FileReadResult ReadWholeFile(const std::string& path, std::string& text, std::error_code& failure) {
  text.clear();
  failure.clear();
  // Non-blocking, so that a FIFO in place of the file cannot hold the program up.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileReadResult::kAbsent;
    failure = LastError();
    return FileReadResult::kUnreadable;
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) {
    failure = LastError();
    return FileReadResult::kUnreadable;
  }
  if (!S_ISREG(info.st_mode)) return FileReadResult::kUnreadable;
  text.reserve(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  for (;;) {
    // Read straight into the text; the file may still grow while it is read.
    text.resize(filled + kReadChunkBytes);
    const ssize_t count = ::read(file.Get(), text.data() + filled, kReadChunkBytes);
    if (count == 0) {
      text.resize(filled);
      return FileReadResult::kRead;
    }
    if (count < 0) {
      if (errno == EINTR) continue;
      failure = LastError();
      text.clear();
      return FileReadResult::kUnreadable;
    }
    filled += static_cast<std::size_t>(count);
  }
}

std::optional<std::string> ResolveSymlinks(const std::string& path) {
  std::filesystem::path current(path);
  for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
      return current.string();
    }
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) return std::nullopt;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return std::nullopt;
}

std::string TemporaryPathFor(const std::string& path) {
  const std::filesystem::path target(path);
  return (target.parent_path() / TemporaryNameFor(target.filename().string())).string();
}

void SetUnnamedTemporaryFilesAllowed(bool allowed) {
  unnamedTemporariesAllowed = allowed;
}

void SetReplaceProgressHook(ReplaceProgressHook hook) {
  progressHook = hook;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view text) {
  std::error_code ignored;
  return ReplaceFileAtomically(path, text, ignored);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view text,
                           std::error_code& failure) {
  failure.clear();
  const ReplaceUnderWay underWay(path);
  struct stat oldInfo {};
  const bool exists = ::stat(path.c_str(), &oldInfo) == 0;
  const struct stat* keep = exists ? &oldInfo : nullptr;

  const std::filesystem::path target(path);
  FileDescriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) {
    failure = LastError();
    return false;
  }
  const std::string name = target.filename().string();
  const std::string temporaryName = TemporaryNameFor(name);

  struct stat opened {};
  FileDescriptor unnamed(CreateUnnamedTemporaryFile(folder.Get()));
  if (unnamed.Get() >= 0) {
    // The file gets a name only once it is complete, and for the shortest time: linkat cannot
    // replace the settings file, so the name is the temporary one and a rename follows. A kill
    // from the link (which may wait some milliseconds for the file system's journal) until the
    // rename leaves the temporary name, holding the whole new file; the next replace removes it.
    if (!FillNewFile(unnamed.Get(), text, keep, opened, failure)) return false;
    if (!LinkUnnamedFile(unnamed.Get(), folder.Get(), temporaryName.c_str())) {
      failure = LastError();
      return false;
    }
  } else {
    if (errno != EOPNOTSUPP) {
      failure = LastError();
      return false;
    }
    // A file system without unnamed files: the temporary file is named while it is written.
    FileDescriptor named(CreateNamedTemporaryFile(TemporaryPathFor(path)));
    if (named.Get() < 0) {
      failure = LastError();
      return false;
    }
    const bool written = FillNewFile(named.Get(), text, keep, opened, failure);
    const bool ours = written && StillNames(folder.Get(), temporaryName.c_str(), opened, failure);
    const bool closed = named.Close();
    if (ours && !closed) failure = LastError();
    if (!closed || !ours) {
      if (!written || ours) ::unlinkat(folder.Get(), temporaryName.c_str(), 0);
      return false;
    }
    Progressed();
  }
  // A late write error shows at the close; the unnamed file is closed only here, after the link
  // that needed it open.
  const bool closed = unnamed.Get() < 0 || unnamed.Close();
  if (!closed) failure = LastError();
  std::error_code afterFailure;  // the close's reason stands; this one only decides the unlink
  const bool ours =
      StillNames(folder.Get(), temporaryName.c_str(), opened, closed ? failure : afterFailure);
  if (!closed || !ours) {
    if (ours) ::unlinkat(folder.Get(), temporaryName.c_str(), 0);
    return false;
  }
  if (::renameat(folder.Get(), temporaryName.c_str(), folder.Get(), name.c_str()) != 0) {
    failure = LastError();
    ::unlinkat(folder.Get(), temporaryName.c_str(), 0);
    return false;
  }
  Progressed();
  // Flushes the folder's entry of the renamed file; a folder that cannot be synced is no failure
  // of the write, which has already taken place.
  ::fsync(folder.Get());
  RemoveNumberedTemporaries(target);
  return true;
}

}  // namespace settings
