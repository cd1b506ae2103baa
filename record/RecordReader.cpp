// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/RecordReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace record {

long MemorySource::Read(std::uint8_t* out, std::size_t size) {
  const std::size_t n = std::min(size, size_ - at_);
  std::copy_n(data_ + at_, n, out);
  at_ += n;
  return static_cast<long>(n);
}

long DescriptorSource::Read(std::uint8_t* out, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, out, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

std::size_t RecordReader::Fill(std::size_t size) {
  if (end_ - pos_ >= size) return size;
  std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
  end_ -= pos_;
  pos_ = 0;
  while (end_ < size && !readFailed_) {
    const long n = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0) {
      readFailed_ = true;
      readErrno_ = errno;
    }
    if (n <= 0) break;
    end_ += static_cast<std::size_t>(n);
  }
  return std::min(size, end_);
}

RecordReader::Step RecordReader::Fail(const std::string& what) {
  error_ = what + " at byte " + std::to_string(offset_);
  return Step::Error;
}

RecordReader::Step RecordReader::EndInside() {
  if (readFailed_) return Fail("read error (" + std::string(std::strerror(readErrno_)) + ")");
  endedMidRecord_ = true;
  return Step::End;
}

bool RecordReader::ReadHeader(Header& header) {
  if (Fill(kHeaderBytes) < kHeaderBytes) {
    Fail(readFailed_ ? "read error (" + std::string(std::strerror(readErrno_)) + ")"
                     : "too short for a recording's header");
    return false;
  }
  const std::uint8_t* in = buffer_.data() + pos_;
  if (!std::equal(kMagic.begin(), kMagic.end(), in)) {
    Fail("not a KARU recording (no magic)");
    return false;
  }
  header.Version = static_cast<std::uint16_t>(GetLe(in + 8, 2));
  const auto headerBytes = GetLe(in + 10, 2);
  if (header.Version != kVersion) {
    Fail("recording version " + std::to_string(header.Version) + " is not supported");
    return false;
  }
  if (headerBytes != kHeaderBytes) {
    Fail("a header of " + std::to_string(headerBytes) + " bytes, not " +
         std::to_string(kHeaderBytes) + ",");
    return false;
  }
  header.WallStartNs = static_cast<std::int64_t>(GetLe(in + 16, 8));
  header.MonotonicStartNs = static_cast<std::int64_t>(GetLe(in + 24, 8));
  pos_ += kHeaderBytes;
  offset_ += kHeaderBytes;
  return true;
}

RecordReader::Step RecordReader::Next(Record& record) {
  const std::size_t have = Fill(kRecordPrefixBytes);
  if (have == 0) return readFailed_ ? EndInside() : Step::End;
  const std::uint8_t kind = buffer_[pos_];
  if (kind != kFrameKind && kind != kMarkKind) {
    return Fail("unknown record kind " + std::to_string(kind));
  }
  const std::size_t fixed = kind == kFrameKind ? kFrameFixedBytes : kMarkFixedBytes;
  if (Fill(fixed) < fixed) return EndInside();
  const std::uint8_t* in = buffer_.data() + pos_;
  record.Kind = kind;
  record.TimeNs = static_cast<std::int64_t>(GetLe(in + 1, 8));
  std::size_t variable = 0;
  if (kind == kFrameKind) {
    std::copy_n(in + kRecordPrefixBytes, wire::kControlFrameBytes, record.Control.begin());
    variable = GetLe(in + kRecordPrefixBytes + wire::kControlFrameBytes, 2);
    if (variable > kMaxSamples) return Fail("frame of " + std::to_string(variable) + " samples");
  } else {
    const std::uint8_t mark = in[kRecordPrefixBytes];
    if (!IsMarkKind(mark)) return Fail("unknown mark " + std::to_string(mark));
    record.Mark = static_cast<MarkKind>(mark);
    variable = GetLe(in + kRecordPrefixBytes + 1, 2);
    if (variable > kMaxPortName) return Fail("port name of " + std::to_string(variable) + " bytes");
  }
  if (Fill(fixed + variable) < fixed + variable) return EndInside();
  in = buffer_.data() + pos_;
  if (kind == kFrameKind) {
    record.SampleCount = static_cast<std::uint16_t>(variable);
    std::copy_n(in + fixed, variable, record.Samples.begin());
  } else {
    record.PortNameLength = static_cast<std::uint16_t>(variable);
    std::copy_n(in + fixed, variable, record.PortName.begin());
  }
  pos_ += fixed + variable;
  offset_ += fixed + variable;
  return Step::Record;
}

}  // namespace record
