#include "settings/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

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

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string FolderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

/// Creates the temporary file anew. One that is already there was left by a replace that was
/// killed before its rename: it is removed and created again, never written through, so that a
/// symlink or another user's file in its place is not followed or reused.
int CreateTemporaryFile(const std::string& temporaryPath) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  const int fd = ::open(temporaryPath.c_str(), kFlags, kNewFileMode);
  if (fd >= 0 || errno != EEXIST) return fd;
  if (::unlink(temporaryPath.c_str()) != 0) return -1;
  return ::open(temporaryPath.c_str(), kFlags, kNewFileMode);
}

/// Whether the path still names the file that is open on fd: another program removing and
/// recreating the temporary file meanwhile must not get its half-written file renamed into place.
bool StillNames(const std::string& path, const struct stat& opened) {
  struct stat now {};
  return ::lstat(path.c_str(), &now) == 0 && now.st_dev == opened.st_dev &&
         now.st_ino == opened.st_ino;
}

/// Flushes the folder's entry of the renamed file; a folder that cannot be synced is no failure
/// of the write, which has already taken place.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

/// Removes the temporary files that earlier versions named ".NAME.tmp" and random digits, and
/// left behind when they were killed. Nothing else is touched.
void RemoveNumberedTemporaries(const std::filesystem::path& target) {
  const std::string stem = "." + target.filename().string() + kTemporarySuffix;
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

FileReadResult ReadWholeFile(const std::string& path, std::string& text) {
  text.clear();
  // Non-blocking, so that a FIFO in place of the file cannot hold the program up.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? FileReadResult::kAbsent
                                                 : FileReadResult::kUnreadable;
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return FileReadResult::kUnreadable;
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
  return (target.parent_path() / ("." + target.filename().string() + kTemporarySuffix)).string();
}

bool ReplaceFileAtomically(const std::string& path, std::string_view text) {
  struct stat oldInfo {};
  const bool exists = ::stat(path.c_str(), &oldInfo) == 0;

  const std::string temporaryPath = TemporaryPathFor(path);
  FileDescriptor temporary(CreateTemporaryFile(temporaryPath));
  if (temporary.Get() < 0) return false;
  struct stat opened {};
  const bool written =
      ::fstat(temporary.Get(), &opened) == 0 &&
      (!exists || ::fchmod(temporary.Get(), oldInfo.st_mode & kPermissionBits) == 0) &&
      WriteAll(temporary.Get(), text) && ::fsync(temporary.Get()) == 0;
  const bool closed = temporary.Close();
  const bool ours = written && StillNames(temporaryPath, opened);
  if (!written || !closed || !ours || ::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    if (!written || ours) ::unlink(temporaryPath.c_str());
    return false;
  }
  SyncFolder(FolderOf(std::filesystem::path(path)));
  RemoveNumberedTemporaries(std::filesystem::path(path));
  return true;
}
