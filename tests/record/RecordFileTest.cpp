// SPDX-License-Identifier: GPL-3.0-or-later
// The recording file written by the writer and read back by the reader: every field survives,
// a cut-off tail ends cleanly at the last whole record, and bytes that are no record are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/record/RecordFiles.h"

using record::MarkKind;
using record::Record;
using record::RecordReader;
using record::RecordWriter;

namespace {

/// Hands out its bytes a few at a time, as a slow pipe would, so that records straddle refills.
class DribbleSource : public record::ByteSource {
 public:
  // Only a reference to the bytes is kept, so the vector must outlive the source.
  explicit DribbleSource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  long Read(std::uint8_t* out, std::size_t size) override {
    // At most 7 bytes go out per call, however many are asked for. Once all have been handed out
    // the minimum is 0, which tells the reader that the input has ended.
    const std::size_t n = std::min({size, std::size_t{7}, bytes_.size() - at_});
    std::copy_n(bytes_.begin() + static_cast<long>(at_), n, out);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

class RecordFileTest : public RecordFolder {
 protected:
  /// Records a known mix: frames of 500, 0 and 3 samples, each kind of mark, a long port name.
  /// Returns the file's bytes.
  std::vector<std::uint8_t> RecordKnownMix() {
    // KnownMix repeats these counts, times and marks by hand, so a change here needs the same
    // change there. The checks are EXPECT and not ASSERT because a function that returns a value
    // cannot use ASSERT.
    RecordWriter writer;
    EXPECT_FALSE(writer.Start(PathOf("mix.krec")).has_value());
    for (int n = 0; n < 40; ++n) {
      const std::size_t count = n == 5 ? 0 : n == 6 ? 3 : record::kMaxSamples;
      const auto samples = KnownSamples(n, count);
      writer.AppendFrame(1000 + n, KnownControl(n), samples.data(), samples.size());
      if (n == 10) writer.AppendMark(2000, MarkKind::HangUp, "pts/7");
      if (n == 11) writer.AppendMark(2001, MarkKind::Opened, "pts/7");
      // 300 characters are more than a record may hold. KnownMix expects the name cut to
      // kMaxPortName, not the mark dropped.
      if (n == 12) writer.AppendMark(2002, MarkKind::PortChange, std::string(300, 'x'));
    }
    // Taken before Stop and compared with the file's size afterwards, this shows that every byte
    // the writer accepted reached the file.
    const auto taken = writer.BytesTaken();
    writer.Stop();
    EXPECT_FALSE(writer.Failed()) << writer.FailureText();
    const auto bytes = FileBytes(PathOf("mix.krec"));
    EXPECT_EQ(bytes.size(), taken);
    return bytes;
  }

  /// The records in the order RecordKnownMix appends them.
  static std::vector<Record> KnownMix() {
    std::vector<Record> expected;
    for (int n = 0; n < 40; ++n) {
      Record frame;
      frame.Kind = record::kFrameKind;
      frame.TimeNs = 1000 + n;
      frame.Control = KnownControl(n);
      const auto samples = KnownSamples(n, n == 5 ? 0 : n == 6 ? 3 : record::kMaxSamples);
      frame.SampleCount = static_cast<std::uint16_t>(samples.size());
      std::copy(samples.begin(), samples.end(), frame.Samples.begin());
      expected.push_back(frame);
      // The name is copied into the record's fixed array, so callers must pass no more than
      // kMaxPortName characters.
      const auto mark = [&](std::int64_t time, MarkKind kind, const std::string& port) {
        Record m;
        m.Kind = record::kMarkKind;
        m.TimeNs = time;
        m.Mark = kind;
        m.PortNameLength = static_cast<std::uint16_t>(port.size());
        std::copy(port.begin(), port.end(), m.PortName.begin());
        expected.push_back(m);
      };
      if (n == 10) mark(2000, MarkKind::HangUp, "pts/7");
      if (n == 11) mark(2001, MarkKind::Opened, "pts/7");
      if (n == 12) mark(2002, MarkKind::PortChange, std::string(record::kMaxPortName, 'x'));
    }
    return expected;
  }
};

// The kind and the lengths are asserted first, because they decide which fields mean anything and
// how far to compare. Array elements past the stored length are not looked at.
void ExpectSameRecord(const Record& got, const Record& want, std::size_t index) {
  SCOPED_TRACE("record " + std::to_string(index));
  ASSERT_EQ(got.Kind, want.Kind);
  EXPECT_EQ(got.TimeNs, want.TimeNs);
  if (want.Kind == record::kFrameKind) {
    EXPECT_EQ(got.Control, want.Control);
    ASSERT_EQ(got.SampleCount, want.SampleCount);
    EXPECT_TRUE(std::equal(want.Samples.begin(), want.Samples.begin() + want.SampleCount,
                           got.Samples.begin()));
  } else {
    EXPECT_EQ(got.Mark, want.Mark);
    ASSERT_EQ(got.PortNameLength, want.PortNameLength);
    EXPECT_TRUE(std::equal(want.PortName.begin(), want.PortName.begin() + want.PortNameLength,
                           got.PortName.begin()));
  }
}

TEST_F(RecordFileTest, EveryFieldReadsBackAsWrittenHoweverTheBytesArrive) {
  // Both clocks are read before the recording starts, so that the start times in the header can be
  // checked against them.
  const std::int64_t before = record::MonotonicNowNs();
  const std::int64_t wallBefore = record::WallNowNs();
  const auto bytes = RecordKnownMix();
  const auto expected = KnownMix();

  DribbleSource dribble(bytes);
  // The same bytes are read twice, once from memory and once 7 at a time, and must give the same
  // records both ways.
  for (ReadBack back : {ReadAll(bytes), ReadAll(dribble)}) {
    ASSERT_TRUE(back.HeaderOk) << back.Error;
    EXPECT_EQ(back.Head.Version, record::kVersion);
    EXPECT_GE(back.Head.MonotonicStartNs, before);
    EXPECT_LE(back.Head.MonotonicStartNs, record::MonotonicNowNs());
    EXPECT_GE(back.Head.WallStartNs, wallBefore);
    EXPECT_EQ(back.Last, RecordReader::Step::End);
    EXPECT_FALSE(back.EndedMidRecord);
    ASSERT_EQ(back.Records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ExpectSameRecord(back.Records[i], expected[i], i);
    }
  }
}

TEST_F(RecordFileTest, AFileCutAnywhereReadsUpToItsLastWholeRecord) {
  const auto bytes = RecordKnownMix();
  const auto expected = KnownMix();
  // The offsets where each record ends.
  std::vector<std::size_t> ends;
  {
    // The record ends come from reading the undamaged file, so the test need not work out record
    // sizes itself.
    record::MemorySource source(bytes.data(), bytes.size());
    RecordReader reader(source);
    record::Header header;
    ASSERT_TRUE(reader.ReadHeader(header));
    Record one;
    while (reader.Next(one) == RecordReader::Step::Record) ends.push_back(reader.Offset());
  }
  ASSERT_EQ(ends.size(), expected.size());
  // Cuts inside the header are left out, since such a file is refused rather than read as an empty
  // recording. The full length is included as the case with no cut.
  for (std::size_t cut = record::kHeaderBytes; cut <= bytes.size(); ++cut) {
    const std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    const ReadBack back = ReadAll(head);
    // upper_bound counts the ends at or before the cut. A cut exactly at the first record's end
    // gives 1, and one byte earlier gives 0.
    const auto whole =
        static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
    ASSERT_EQ(back.Last, RecordReader::Step::End) << "cut at " << cut << ": " << back.Error;
    ASSERT_EQ(back.Records.size(), whole) << "cut at " << cut;
    // A cut right after the header or right after a record looks like a normal end; at any other
    // place the reader must report that it stopped inside a record.
    const bool atBoundary = cut == record::kHeaderBytes || (whole > 0 && ends[whole - 1] == cut);
    ASSERT_EQ(back.EndedMidRecord, !atBoundary) << "cut at " << cut;
    // Comparing the last record is enough, as each record is the last one for some cut.
    if (whole > 0) ExpectSameRecord(back.Records.back(), expected[whole - 1], whole - 1);
  }
}

// The bytes overwrite what is there and insert nothing, so the file keeps its length and the later
// records stay in place.
struct GarbageCase {
  const char* what;
  std::size_t offset;  ///< where the damage goes, from the file's start
  std::vector<std::uint8_t> bytes;
  const char* error;  ///< a part of the reader's error text
};

// WithParamInterface adds the parameter to a fixture that is already a test class, which keeps
// RecordKnownMix available.
class RecordGarbageTest : public RecordFileTest,
                          public ::testing::WithParamInterface<GarbageCase> {};

TEST_P(RecordGarbageTest, IsRefusedWithItsOffsetAndTheRecordsBeforeItStayRead) {
  auto bytes = RecordKnownMix();
  const GarbageCase& damage = GetParam();
  std::copy(damage.bytes.begin(), damage.bytes.end(),
            bytes.begin() + static_cast<long>(damage.offset));
  const ReadBack back = ReadAll(bytes);
  if (damage.offset < record::kHeaderBytes) {
    EXPECT_FALSE(back.HeaderOk);
  } else {
    ASSERT_TRUE(back.HeaderOk);
    EXPECT_EQ(back.Last, RecordReader::Step::Error);
    // The damage sits in the second record: the first is read, nothing after.
    EXPECT_EQ(back.Records.size(), 1u);
    // The reported offset is where the record starts, not where the bad byte is: TooManySamples
    // damages byte 20 of the record, yet the error must name the record's first byte.
    EXPECT_NE(back.Error.find("at byte " +
                              std::to_string(record::kHeaderBytes + record::kMaxRecordBytes)),
              std::string::npos)
        << back.Error;
  }
  EXPECT_NE(back.Error.find(damage.error), std::string::npos) << back.Error;
}

// The first record is a frame of 500 samples and so has the largest size, which puts the second
// record here. Changing the first frame in RecordKnownMix would move it.
constexpr std::size_t kSecond = record::kHeaderBytes + record::kMaxRecordBytes;

// Numbers are stored low byte first: 0xF5, 0x01 is 0x01F5, or 501, one sample over the limit. 'Z'
// is reported by its code, 90. The case names become test names, so they may hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Damage, RecordGarbageTest,
    ::testing::Values(GarbageCase{"BadMagic", 0, {'P', 'N', 'G'}, "not a KARU recording"},
                      GarbageCase{"NewerVersion", 8, {2, 0}, "version 2"},
                      GarbageCase{"WrongHeaderSize", 10, {48, 0}, "a header of 48 bytes, not 32,"},
                      GarbageCase{"UnknownKind", kSecond, {'Z'}, "unknown record kind 90"},
                      GarbageCase{"ZeroKind", kSecond, {0}, "unknown record kind 0"},
                      GarbageCase{
                          "TooManySamples", kSecond + 20, {0xF5, 0x01}, "frame of 501 samples"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(RecordFileTest, MarksOfUnknownKindOrOverlongNamesAreRefused) {
  RecordWriter writer;
  ASSERT_FALSE(writer.Start(PathOf("marks.krec")).has_value());
  writer.AppendMark(1, MarkKind::HangUp, "ttyUSB0");
  writer.Stop();
  const auto good = FileBytes(PathOf("marks.krec"));
  // The unspoiled file must read well first, so that the errors below can come only from the
  // changed bytes.
  ASSERT_EQ(ReadAll(good).Records.size(), 1u);

  auto unknown = good;
  // Byte 9 of the record holds the mark's kind, and 'Q' is 81.
  unknown[record::kHeaderBytes + 9] = 'Q';
  EXPECT_NE(ReadAll(unknown).Error.find("unknown mark 81"), std::string::npos);
  auto overlong = good;
  // The name's length sits in bytes 10 and 11, low byte first, so 0x00, 0x01 makes 256. The file
  // ends long before that, but the reader must refuse the length rather than take it for a cut-off
  // tail.
  overlong[record::kHeaderBytes + 10] = 0x00;
  overlong[record::kHeaderBytes + 11] = 0x01;
  EXPECT_NE(ReadAll(overlong).Error.find("port name of 256 bytes"), std::string::npos);
}

TEST_F(RecordFileTest, AFileShorterThanTheHeaderIsNoRecording) {
  const auto header = record::EncodeHeader({});
  // The 20 bytes begin a properly encoded header of 32, so the refusal comes from the length and
  // not from a wrong start.
  const std::vector<std::uint8_t> shortFile(header.begin(), header.begin() + 20);
  const ReadBack back = ReadAll(shortFile);
  EXPECT_FALSE(back.HeaderOk);
  EXPECT_NE(back.Error.find("too short"), std::string::npos);
}

}  // namespace
