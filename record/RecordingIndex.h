// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording opened for playing: where each frame record starts and when it was taken, and the
// line's marks, gathered in one pass when the file opens, so that playing can seek by time or by
// frame number and read any frame with one read. A frame costs 16 bytes of index (about 0.66 MB
// an hour at the fastest rate of 11.47 frames a second). A file that is cut off or damaged is
// indexed up to its last whole record before the fault, and says where the fault is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "record/RecordFormat.h"
#include "record/RecordReader.h"

namespace record {

/// One frame of the index: its record's byte offset and its time from the first frame, in ns
/// (never decreasing: a damaged time that goes back counts as the one before it).
struct IndexedFrame {
  std::uint64_t Offset = 0;
  std::int64_t TimeNs = 0;
};

struct IndexedMark {
  std::int64_t TimeNs = 0;  ///< from the first frame; a mark before it counts as 0
  MarkKind Kind = MarkKind::Opened;
  std::string Port;
};

/// The most frames and marks an index takes: about 8 days of frames at the fastest rate
/// (128 MiB of index); what comes after plays no more, and the index says so.
constexpr std::size_t kMaxIndexedFrames = std::size_t{1} << 23;
constexpr std::size_t kMaxIndexedMarks = std::size_t{1} << 16;

struct RecordingIndex {
  Header FileHeader;
  std::vector<IndexedFrame> Frames;
  std::vector<IndexedMark> Marks;
  /// Empty for a whole recording; else what is wrong and from which byte: "damaged: unknown
  /// record kind 7 at byte 1234", "cut off inside a record at byte 1234".
  std::string Fault;
  /// For a fault: the offset of the first byte not played.
  std::uint64_t FaultOffset = 0;
};

/// Reads the recording from `source` into `index`. False, with why, for bytes that are no
/// recording this version plays: no header, an unknown version, no frame at all.
bool BuildRecordingIndex(ByteSource& source, RecordingIndex& index, std::string& why);

/// A recording file open for playing: its index, and its frames read by number.
class RecordingFile {
 public:
  RecordingFile() = default;
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  /// Opens and indexes the file; false, with why, when it is no regular file or no recording it
  /// can play. Never waits on a FIFO or a device.
  bool Open(const std::string& path, std::string& why);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  const RecordingIndex& Index() const { return index_; }
  std::size_t FrameCount() const { return index_.Frames.size(); }
  /// Reads frame `number` (0 for the first) into `record`; false when the file no longer holds
  /// it whole (cut or changed since it was indexed).
  bool ReadFrame(std::size_t number, Record& record) const;

 private:
  int fd_ = -1;
  RecordingIndex index_;
};

}  // namespace record
