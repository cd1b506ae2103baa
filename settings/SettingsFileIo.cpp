#include "settings/SettingsFileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

namespace {

constexpr int kMaxSymlinkHops = 40;  ///< as the kernel's own limit on a path lookup
constexpr int kTemporaryNameAttempts = 100;
constexpr std::size_t kReadChunkBytes = 4096;
constexpr mode_t kNewFileMode = 0666;  ///< the umask takes away from it, as for any new file
constexpr mode_t kPermissionBits = 07777;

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

/// Creates a new, empty temporary file beside the target; -1 when none can be created.
int CreateTemporaryFile(const std::filesystem::path& target, std::string& temporaryPath) {
  std::random_device seed;
  std::mt19937 generator(seed());
  std::uniform_int_distribution<std::uint32_t> suffix;
  const std::string stem =
      (target.parent_path() / ("." + target.filename().string() + ".tmp")).string();
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporaryPath = stem + std::to_string(suffix(generator));
    const int fd =
        ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

/// Flushes the folder's entry of the renamed file; a folder that cannot be synced is no failure
/// of the write, which has already taken place.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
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
  char chunk[kReadChunkBytes];
  for (;;) {
    const ssize_t count = ::read(file.Get(), chunk, sizeof chunk);
    if (count == 0) return FileReadResult::kRead;
    if (count < 0) {
      if (errno == EINTR) continue;
      text.clear();
      return FileReadResult::kUnreadable;
    }
    text.append(chunk, static_cast<std::size_t>(count));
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

bool ReplaceFileAtomically(const std::string& path, std::string_view text) {
  const std::filesystem::path target(path);
  struct stat oldInfo {};
  const bool exists = ::stat(path.c_str(), &oldInfo) == 0;

  std::string temporaryPath;
  FileDescriptor temporary(CreateTemporaryFile(target, temporaryPath));
  if (temporary.Get() < 0) return false;

  const bool written =
      (!exists || ::fchmod(temporary.Get(), oldInfo.st_mode & kPermissionBits) == 0) &&
      WriteAll(temporary.Get(), text) && ::fsync(temporary.Get()) == 0;
  const bool closed = temporary.Close();
  if (!written || !closed || ::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    ::unlink(temporaryPath.c_str());
    return false;
  }
  SyncFolder(FolderOf(target));
  return true;
}
