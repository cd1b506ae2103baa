// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/RecordingIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace record {

namespace {

std::string ErrnoText(int error) {
  return std::strerror(error);
}

}  // namespace

bool BuildRecordingIndex(ByteSource& source, RecordingIndex& index, std::string& why) {
  index = RecordingIndex{};
  RecordReader reader(source);
  if (!reader.ReadHeader(index.FileHeader)) {
    why = reader.Error();
    return false;
  }
  Record record;
  bool haveFirst = false;
  std::int64_t firstNs = 0;
  std::int64_t lastNs = 0;
  std::int64_t lastMarkNs = 0;
  // Times from the first frame, never going back; marks before the first frame count from it.
  auto relative = [&](std::int64_t timeNs) {
    const std::int64_t from = haveFirst ? ElapsedNs(firstNs, timeNs) : 0;
    return std::max(from, lastNs);
  };
  for (;;) {
    const std::uint64_t offset = reader.Offset();
    const RecordReader::Step step = reader.Next(record);
    if (step == RecordReader::Step::Error) {
      index.FaultOffset = reader.Offset();
      index.Fault = "damaged: " + reader.Error();
      break;
    }
    if (step == RecordReader::Step::End) {
      if (reader.EndedMidRecord()) {
        index.FaultOffset = reader.Offset();
        index.Fault = "cut off inside a record at byte " + std::to_string(reader.Offset());
      }
      break;
    }
    if (record.Kind == kFrameKind) {
      if (index.Frames.size() >= kMaxIndexedFrames) {
        index.FaultOffset = offset;
        index.Fault = "longer than " + std::to_string(kMaxIndexedFrames) +
                      " frames: played up to byte " + std::to_string(offset);
        break;
      }
      if (!haveFirst) {
        haveFirst = true;
        firstNs = record.TimeNs;
      }
      lastNs = relative(record.TimeNs);
      index.Frames.push_back({offset, lastNs});
    } else if (index.Marks.size() < kMaxIndexedMarks) {
      lastMarkNs = std::max(haveFirst ? relative(record.TimeNs) : 0, lastMarkNs);
      index.Marks.push_back(
          {lastMarkNs, record.Mark, std::string(record.PortName.data(), record.PortNameLength)});
    }
  }
  if (index.Frames.empty()) {
    why = index.Fault.empty() ? "the recording holds no frame"
                              : "the recording holds no frame (" + index.Fault + ")";
    return false;
  }
  return true;
}

RecordingFile::~RecordingFile() {
  Close();
}

void RecordingFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  index_ = RecordingIndex{};
}

bool RecordingFile::Open(const std::string& path, std::string& why) {
  Close();
  // Non-blocking, so that a FIFO there does not wait for a writer; checked before any read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    why = path + ": " + ErrnoText(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = path + ": not a regular file";
    ::close(fd);
    return false;
  }
  DescriptorSource source(fd);
  if (!BuildRecordingIndex(source, index_, why)) {
    why = path + ": " + why;
    ::close(fd);
    index_ = RecordingIndex{};
    return false;
  }
  fd_ = fd;
  return true;
}

bool RecordingFile::ReadFrame(std::size_t number, Record& record) const {
  if (fd_ < 0 || number >= index_.Frames.size()) return false;
  std::array<std::uint8_t, kMaxRecordBytes> bytes{};
  const auto offset = static_cast<off_t>(index_.Frames[number].Offset);
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t n =
        ::pread(fd_, bytes.data() + have, bytes.size() - have, offset + static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have < kFrameFixedBytes || bytes[0] != kFrameKind) return false;
  const std::size_t count = GetLe(bytes.data() + kFrameFixedBytes - 2, 2);
  if (count > kMaxSamples || have < kFrameFixedBytes + count) return false;
  record.Kind = kFrameKind;
  record.TimeNs = static_cast<std::int64_t>(GetLe(bytes.data() + 1, 8));
  std::copy_n(bytes.data() + kRecordPrefixBytes, wire::kControlFrameBytes, record.Control.begin());
  record.SampleCount = static_cast<std::uint16_t>(count);
  std::copy_n(bytes.data() + kFrameFixedBytes, count, record.Samples.begin());
  return true;
}

}  // namespace record
