// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/RecordWriter.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace record {

std::optional<std::string> RecordWriter::Start(const std::string& path, std::size_t ringBytes,
                                               std::chrono::milliseconds flushPeriod) {
  Stop();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return path + ": " + std::strerror(errno);
  fd_ = fd;
  path_ = path;
  flushPeriod_ = flushPeriod;
  ring_ = std::make_unique<ByteRing>(std::max(ringBytes, kHeaderBytes + kMaxRecordBytes));
  failed_.store(false);
  failing_.store(false);
  ended_.store(false);
  failureText_.clear();
  stopRequested_ = false;
  bytesTaken_ = 0;
  Header header;
  header.WallStartNs = WallNowNs();
  header.MonotonicStartNs = MonotonicNowNs();
  startMonotonicNs_ = header.MonotonicStartNs;
  const auto bytes = EncodeHeader(header);
  ring_->Put(bytes.data(), bytes.size());
  ring_->Publish();
  bytesTaken_ = bytes.size();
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
    // After a failure, what was taken before it is written above and the file ends.
    if (stopping || failed_.load(std::memory_order_acquire)) break;
  }
  ::close(fd_);
  fd_ = -1;
  ended_.store(true, std::memory_order_release);
}

}  // namespace record
