// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Appends records to a recording file without ever making its caller wait on the disk: the
// caller's thread copies each record into a ring allocated at the start, and a thread of the
// writer's own writes the ring out and syncs it to the disk (fdatasync) every flush period, so a
// kill or a power cut loses at most that period. A failed write (a full disk, an I/O error) or a
// ring the disk could not keep up with ends the recording once, keeping what was written.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "record/ByteRing.h"
#include "record/RecordFormat.h"

namespace record {

/// About twelve minutes of frames at 57600 baud: the disk may stall that long.
constexpr std::size_t kDefaultRingBytes = std::size_t{4} << 20;
constexpr std::chrono::milliseconds kFlushPeriod{500};

class RecordWriter {
 public:
  RecordWriter() = default;
  ~RecordWriter() { Stop(); }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  /// Writes the header into a new file beside the path (".NAME.tmp", made with O_EXCL and
  /// O_NOFOLLOW) and renames it onto the path, replacing a file or a symlink there (never what
  /// the link names), then starts the writing thread. The path itself is never opened, so nothing
  /// at it can make the caller wait. An error text (the file and why) when the path holds a FIFO,
  /// a device, a folder or a socket, or the file cannot be made or its header written; what the
  /// path held is then as it was, and no temporary file is left.
  std::optional<std::string> Start(const std::string& path,
                                   std::size_t ringBytes = kDefaultRingBytes,
                                   std::chrono::milliseconds flushPeriod = kFlushPeriod);
  /// Writes out what the ring holds, syncs, closes and joins the thread. Nothing when not started.
  void Stop();

  /// Started, and neither stopped nor failed.
  bool Recording() const { return thread_.joinable() && !failed_.load(std::memory_order_acquire); }
  /// Set once a write or sync failed or the ring was full; the recording takes no more records.
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  /// The writing thread has ended (after a failure, by itself): Stop() will not wait.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  /// Why it failed; read only once Failed() is true.
  const std::string& FailureText() const { return failureText_; }

  /// Copies a record into the ring; never allocates nor waits. `count` is at most kMaxSamples.
  void AppendFrame(std::int64_t timeNs, const wire::ControlFrame& control,
                   const std::uint8_t* samples, std::size_t count);
  void AppendMark(std::int64_t timeNs, MarkKind mark, std::string_view portName);

  /// Bytes of the header and the records taken so far: the file's size once written out.
  std::uint64_t BytesTaken() const { return bytesTaken_; }
  std::int64_t StartMonotonicNs() const { return startMonotonicNs_; }

 private:
  /// Copies one record's pieces in whole, or fails the recording when the ring has no room.
  bool Take(std::size_t size);
  void Fail(std::string text);
  void Run();
  /// Writes every published byte; false after a failed write.
  bool Drain();

  std::unique_ptr<ByteRing> ring_;
  std::thread thread_;
  int fd_ = -1;
  int folderFd_ = -1;  ///< the folder of the file, until the thread has synced its new entry
  std::string path_;
  std::chrono::milliseconds flushPeriod_{kFlushPeriod};
  std::mutex mutex_;  ///< guards stopRequested_ only; the caller's appends never take it
  std::condition_variable wake_;
  bool stopRequested_ = false;
  std::atomic<bool> failed_{false};
  std::atomic<bool> failing_{false};  ///< claims the one failure text
  std::atomic<bool> ended_{false};
  std::string failureText_;
  std::uint64_t bytesTaken_ = 0;
  std::int64_t startMonotonicNs_ = 0;
};

}  // namespace record
