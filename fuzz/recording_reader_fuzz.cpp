// SPDX-License-Identifier: GPL-3.0-or-later
// The recording reader over any bytes: it ends (at the end, or with an error) without reading
// past its buffer, every record it gives is within the format's limits, and the same bytes give
// the same records whether the source hands them out at once or a few at a time. The CSV export
// then runs over the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "record/RecordReader.h"
#include "record/RecordingCsv.h"

using namespace record;

namespace {

/// Hands out at most `step` bytes a call.
class SteppedSource : public ByteSource {
 public:
  SteppedSource(const std::uint8_t* data, std::size_t size, std::size_t step)
      : data_(data), size_(size), step_(step) {}
  long Read(std::uint8_t* out, std::size_t size) override {
    std::size_t n = size < step_ ? size : step_;
    if (n > size_ - at_) n = size_ - at_;
    for (std::size_t i = 0; i < n; ++i) out[i] = data_[at_ + i];
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t step_;
  std::size_t at_ = 0;
};

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Walk {
  bool HeaderOk = false;
  RecordReader::Step Last = RecordReader::Step::End;
  std::vector<std::uint64_t> Ends;  ///< offset after each record
  std::uint64_t Sum = 0;            ///< of the records' fields, to compare two walks
};

Walk WalkAll(ByteSource& source, std::size_t size) {
  Walk walk;
  static Record record;
  RecordReader reader(source);
  Header header;
  walk.HeaderOk = reader.ReadHeader(header);
  if (!walk.HeaderOk) return walk;
  std::uint64_t before = reader.Offset();
  while ((walk.Last = reader.Next(record)) == RecordReader::Step::Record) {
    Check(reader.Offset() > before && reader.Offset() <= size);
    before = reader.Offset();
    Check(record.Kind == kFrameKind || record.Kind == kMarkKind);
    Check(record.SampleCount <= kMaxSamples && record.PortNameLength <= kMaxPortName);
    walk.Ends.push_back(reader.Offset());
    walk.Sum += static_cast<std::uint64_t>(record.TimeNs) + record.Kind;
    if (record.Kind == kFrameKind) {
      for (std::size_t i = 0; i < record.SampleCount; ++i) walk.Sum += record.Samples[i];
    } else {
      walk.Sum += static_cast<std::uint8_t>(record.Mark);
    }
  }
  Check(!reader.EndedMidRecord() || walk.Last == RecordReader::Step::End);
  return walk;
}

std::FILE* Sink() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SteppedSource whole(data, size, size + 1);
  const Walk once = WalkAll(whole, size);
  SteppedSource dribble(data, size, 3);
  const Walk stepped = WalkAll(dribble, size);
  Check(once.HeaderOk == stepped.HeaderOk && once.Last == stepped.Last &&
        once.Ends == stepped.Ends && once.Sum == stepped.Sum);

  SteppedSource again(data, size, size + 1);
  const CsvExport csv = ExportRecordingCsv(again, Sink());
  Check(csv.Ok == (once.HeaderOk && once.Last == RecordReader::Step::End));
  return 0;
}
