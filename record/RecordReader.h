// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Walks a recording record by record from any byte source, through one fixed buffer, so that a
// recording of any length reads in constant memory. A file that ends inside a record (the
// program was killed while writing it) ends cleanly after its last whole record; bytes that are
// no record give an error naming the offset.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "record/RecordFormat.h"

namespace record {

/// Where the bytes come from: a file, or memory in tests and the fuzz target.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Up to `size` bytes into `out`: how many, 0 at the end, -1 on a read error.
  virtual long Read(std::uint8_t* out, std::size_t size) = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  long Read(std::uint8_t* out, std::size_t size) override;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

/// Reads an open descriptor; does not close it.
class DescriptorSource : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  long Read(std::uint8_t* out, std::size_t size) override;

 private:
  int fd_;
};

class RecordReader {
 public:
  enum class Step { Record, End, Error };

  explicit RecordReader(ByteSource& source) : source_(source) {}

  /// Reads and checks the header; false with Error() set when it is not a recording.
  bool ReadHeader(Header& header);
  /// The next record; End after the last whole one.
  Step Next(Record& record);

  const std::string& Error() const { return error_; }
  /// Whether the file ended inside a record (its bytes were dropped).
  bool EndedMidRecord() const { return endedMidRecord_; }
  /// Bytes of the file taken by the header and the whole records read so far.
  std::uint64_t Offset() const { return offset_; }

 private:
  /// Makes `size` bytes available at pos_ (fewer only at the end of the source or on an error).
  std::size_t Fill(std::size_t size);
  Step Fail(const std::string& what);
  Step EndInside();

  ByteSource& source_;
  std::array<std::uint8_t, 16384> buffer_{};
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool readFailed_ = false;
  int readErrno_ = 0;
  bool endedMidRecord_ = false;
  std::uint64_t offset_ = 0;
  std::string error_;
};

}  // namespace record
