// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/RecordWriter.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace record {

namespace {

constexpr mode_t kNewFileMode = 0644;  ///< the umask takes away from it, as for any new file
constexpr mode_t kPermissionBits = 07777;

std::string WithReason(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

/// What the name holds when it is something a recording must never be written into.
const char* KindRefused(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return nullptr;
}

/// Why the recording cannot go to the name in the folder, looked at without opening it: nothing
/// when it is absent, a regular file (whose permission bits then go to `keep`) or a symlink (the
/// rename replaces the link itself, never what it names).
std::optional<std::string> Refusal(int folder, const std::string& name, const std::string& path,
                                   std::optional<mode_t>& keep) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return WithReason(path, errno);
  }
  if (const char* kind = KindRefused(info.st_mode)) return path + " is " + kind + ", not a file";
  if (S_ISREG(info.st_mode)) keep = info.st_mode & kPermissionBits;
  return std::nullopt;
}

/// Creates the temporary file anew. One already there was left by a start killed before its
/// rename: it is removed and made again, never opened, so that a symlink or a FIFO in its place
/// is neither followed nor waited on.
int CreateTemporaryFile(int folder, const std::string& name) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  const int fd = ::openat(folder, name.c_str(), kFlags, kNewFileMode);
  if (fd >= 0 || errno != EEXIST) return fd;
  if (::unlinkat(folder, name.c_str(), 0) != 0) return -1;
  return ::openat(folder, name.c_str(), kFlags, kNewFileMode);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

/// Whether the name in the folder still names the file open on fd: another program that removed
/// and remade the temporary file meanwhile must not get its file renamed into place, nor removed.
bool StillNames(int folder, const std::string& name, int fd) {
  struct stat opened {};
  struct stat now {};
  return ::fstat(fd, &opened) == 0 &&
         ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         now.st_dev == opened.st_dev && now.st_ino == opened.st_ino;
}

/// The recording's file, open and under its name, with the folder that holds it; or why not.
struct CreatedFile {
  int Fd = -1;
  int Folder = -1;
  std::string Error;
};

/// Writes the header into a new file beside the name and renames it onto the name, which so
/// never gets opened: a FIFO there cannot make the caller wait, a symlink there is replaced.
CreatedFile CreateRecordingFile(const std::string& path, const Header& header) {
  CreatedFile created;
  const std::filesystem::path target(path);
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") {
    created.Error = path.empty() ? WithReason(path, ENOENT) : path + " is a folder, not a file";
    return created;
  }
  const std::string folderPath = target.parent_path().empty() ? "." : target.parent_path().string();
  // O_DIRECTORY refuses anything but a folder before the open starts: it never waits.
  const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    created.Error = WithReason(path, errno);
    return created;
  }
  std::optional<mode_t> keep;
  if (auto refused = Refusal(folder, name, path, keep)) {
    created.Error = std::move(*refused);
    ::close(folder);
    return created;
  }
  const std::string temporary = "." + name + ".tmp";
  const int fd = CreateTemporaryFile(folder, temporary);
  if (fd < 0) {
    created.Error = WithReason(path, errno);
    ::close(folder);
    return created;
  }
  const auto bytes = EncodeHeader(header);
  // A replaced file keeps its permission bits, as it did when it was emptied in place.
  const bool written =
      (!keep || ::fchmod(fd, *keep) == 0) && WriteAll(fd, bytes.data(), bytes.size());
  int error = errno;
  const bool ours = StillNames(folder, temporary, fd);
  if (written && ours && ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0) {
    created.Fd = fd;
    created.Folder = folder;
    return created;
  }
  if (written) error = ours ? errno : ENOENT;
  created.Error = WithReason(path, error);
  if (ours) ::unlinkat(folder, temporary.c_str(), 0);
  ::close(fd);
  ::close(folder);
  return created;
}

}  // namespace

std::optional<std::string> RecordWriter::Start(const std::string& path, std::size_t ringBytes,
                                               std::chrono::milliseconds flushPeriod) {
  Stop();
  Header header;
  header.WallStartNs = WallNowNs();
  header.MonotonicStartNs = MonotonicNowNs();
  CreatedFile created = CreateRecordingFile(path, header);
  if (created.Fd < 0) return std::move(created.Error);
  fd_ = created.Fd;
  folderFd_ = created.Folder;  // synced by the writing thread, so that the new name is kept
  path_ = path;
  flushPeriod_ = flushPeriod;
  ring_ = std::make_unique<ByteRing>(std::max(ringBytes, kHeaderBytes + kMaxRecordBytes));
  failed_.store(false);
  failing_.store(false);
  ended_.store(false);
  failureText_.clear();
  stopRequested_ = false;
  startMonotonicNs_ = header.MonotonicStartNs;
  bytesTaken_ = kHeaderBytes;  // already in the file
  thread_ = std::thread([this] { Run(); });
  return std::nullopt;
}

void RecordWriter::Stop() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

bool RecordWriter::Take(std::size_t size) {
  if (!thread_.joinable() || failed_.load(std::memory_order_acquire)) return false;
  if (ring_->Free() >= size) return true;
  Fail(path_ + ": the disk did not keep up with the recording");
  return false;
}

void RecordWriter::AppendFrame(std::int64_t timeNs, const wire::ControlFrame& control,
                               const std::uint8_t* samples, std::size_t count) {
  count = std::min(count, kMaxSamples);
  if (!Take(kFrameFixedBytes + count)) return;
  std::array<std::uint8_t, kFrameFixedBytes> fixed{};
  fixed[0] = kFrameKind;
  PutLe(&fixed[1], static_cast<std::uint64_t>(timeNs), 8);
  std::copy(control.begin(), control.end(), fixed.begin() + kRecordPrefixBytes);
  PutLe(&fixed[kRecordPrefixBytes + wire::kControlFrameBytes], count, 2);
  ring_->Put(fixed.data(), fixed.size());
  ring_->Put(samples, count);
  ring_->Publish();
  bytesTaken_ += fixed.size() + count;
}

void RecordWriter::AppendMark(std::int64_t timeNs, MarkKind mark, std::string_view portName) {
  const std::size_t length = std::min(portName.size(), kMaxPortName);
  if (!Take(kMarkFixedBytes + length)) return;
  std::array<std::uint8_t, kMarkFixedBytes> fixed{};
  fixed[0] = kMarkKind;
  PutLe(&fixed[1], static_cast<std::uint64_t>(timeNs), 8);
  fixed[kRecordPrefixBytes] = static_cast<std::uint8_t>(mark);
  PutLe(&fixed[kRecordPrefixBytes + 1], length, 2);
  ring_->Put(fixed.data(), fixed.size());
  ring_->Put(reinterpret_cast<const std::uint8_t*>(portName.data()), length);
  ring_->Publish();
  bytesTaken_ += fixed.size() + length;
}

void RecordWriter::Fail(std::string text) {
  if (failing_.exchange(true)) return;
  failureText_ = std::move(text);
  failed_.store(true, std::memory_order_release);
}

bool RecordWriter::Drain() {
  const std::uint8_t* data = nullptr;
  while (std::size_t size = ring_->Readable(data)) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(path_ + ": " + (n < 0 ? std::strerror(errno) : "nothing written"));
      return false;
    }
    ring_->Consume(static_cast<std::size_t>(n));
  }
  return true;
}

void RecordWriter::Run() {
  pthread_setname_np(pthread_self(), "karu-record");  // for top -H and the benchmark
  for (;;) {
    bool stopping = false;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, flushPeriod_, [this] { return stopRequested_; });
      stopping = stopRequested_;
    }
    if (!Drain()) break;
    // A device that keeps no data of its own (a pipe, /dev/null) has nothing to sync.
    if (::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
      Fail(path_ + ": " + std::strerror(errno));
      break;
    }
    // Once: the folder's entry of the renamed file reaches the disk too. A folder that cannot be
    // synced is no failure of the recording, whose data is on the disk.
    if (folderFd_ >= 0) {
      ::fsync(folderFd_);
      ::close(folderFd_);
      folderFd_ = -1;
    }
    // After a failure, what was taken before it is written above and the file ends.
    if (stopping || failed_.load(std::memory_order_acquire)) break;
  }
  ::close(fd_);
  fd_ = -1;
  if (folderFd_ >= 0) ::close(folderFd_);
  folderFd_ = -1;
  ended_.store(true, std::memory_order_release);
}

}  // namespace record
