// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh folder per test, known frames and marks to record, and a recording read back whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "record/RecordReader.h"
#include "record/RecordWriter.h"

class RecordFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "karu-record-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
};

inline std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// A frame of `count` samples that differs from frame `n - 1` in every byte.
inline std::vector<std::uint8_t> KnownSamples(int n, std::size_t count) {
  std::vector<std::uint8_t> samples(count);
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = static_cast<std::uint8_t>(1 + (n * 7 + i) % 254);
  return samples;
}

inline wire::ControlFrame KnownControl(int n) {
  return {0xFF, 0xA4, 0x80, static_cast<std::uint8_t>(0x80 + n % 11), 0x80, 0x7D, 100, 100,
          0,    0,    0};
}

/// What a recording holds, read back: the header, every whole record, and how it ended.
struct ReadBack {
  bool HeaderOk = false;
  record::Header Head;
  std::vector<record::Record> Records;
  record::RecordReader::Step Last = record::RecordReader::Step::End;
  std::string Error;
  bool EndedMidRecord = false;
};

inline ReadBack ReadAll(record::ByteSource& source) {
  ReadBack back;
  record::RecordReader reader(source);
  back.HeaderOk = reader.ReadHeader(back.Head);
  if (!back.HeaderOk) {
    back.Error = reader.Error();
    return back;
  }
  record::Record one;
  while ((back.Last = reader.Next(one)) == record::RecordReader::Step::Record) {
    back.Records.push_back(one);
  }
  back.Error = reader.Error();
  back.EndedMidRecord = reader.EndedMidRecord();
  return back;
}

inline ReadBack ReadAll(const std::vector<std::uint8_t>& bytes) {
  record::MemorySource source(bytes.data(), bytes.size());
  return ReadAll(source);
}

/// Opens a FIFO's reading end once the patience has passed, so that code which wrongly opens it
/// for writing (and so waits for a reader) fails its test instead of hanging it. The end stays
/// open until the object goes, so that such a writer gets no SIGPIPE meanwhile.
class FifoReleaser {
 public:
  FifoReleaser(std::string path, std::chrono::milliseconds patience)
      : path_(std::move(path)), watch_([this, patience] {
          std::unique_lock lock(mutex_);
          if (wake_.wait_for(lock, patience, [this] { return done_; })) return;
          reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }) {}
  ~FifoReleaser() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    watch_.join();
    if (reader_ >= 0) ::close(reader_);
  }
  FifoReleaser(const FifoReleaser&) = delete;
  FifoReleaser& operator=(const FifoReleaser&) = delete;

  /// Whether it had to open the reading end: something waited on the FIFO that long.
  bool Released() const {
    const std::lock_guard lock(mutex_);
    return reader_ >= 0;
  }

 private:
  std::string path_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  int reader_ = -1;
  std::thread watch_;  ///< last, so that it starts once the rest is made
};

/// Holds this process's files to a size for as long as it lives, with SIGXFSZ ignored so that a
/// write past it fails with EFBIG: a full disk that even root meets, on any file system.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    rlimit tiny = saved_;
    tiny.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &tiny) == 0;
  }
  ~FileSizeLimit() {
    if (set_) ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool Set() const { return set_; }

 private:
  rlimit saved_{};
  bool set_ = false;
  void (*handler_)(int);
};
