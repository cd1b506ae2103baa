// SPDX-License-Identifier: GPL-3.0-or-later
// The pace of a recording played back (pause, step, seek, speed, marks), and its index built from
// whole, cut-off and damaged files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "record/RecordFormat.h"
#include "record/RecordReader.h"
#include "record/RecordingIndex.h"
#include "record/RecordingPlayer.h"
#include "tests/record/RecordFiles.h"

namespace {

using record::IndexedFrame;
using record::IndexedMark;
using record::MarkKind;
using record::RecordingIndex;
using record::RecordingPlayer;

constexpr std::int64_t kMs = 1'000'000;
/// The caller's clock when playing starts: any value, not 0.
constexpr std::int64_t kStart = 5'000 * kMs;

/// Four frames 100 ms apart and a hang-up mark at 50 ms.
RecordingIndex FourFrames() {
  RecordingIndex index;
  for (int i = 0; i < 4; ++i) index.Frames.push_back({32u + 40u * i, i * 100 * kMs});
  index.Marks.push_back({50 * kMs, MarkKind::HangUp, ""});
  return index;
}

struct PaceRow {
  const char* Name;
  double Speed;
  std::int64_t AfterMs;  ///< the clock after the start
  std::size_t Position;
  std::size_t Moved;
  bool Ended;
};

class PlayerPace : public ::testing::TestWithParam<PaceRow> {};

TEST_P(PlayerPace, ShowsTheNewestFrameDue) {
  const PaceRow& row = GetParam();
  const RecordingIndex index = FourFrames();
  RecordingPlayer player(index, kStart);
  ASSERT_TRUE(player.SetSpeed(row.Speed, kStart));
  EXPECT_EQ(player.Advance(kStart + row.AfterMs * kMs), row.Moved);
  EXPECT_EQ(player.Position(), row.Position);
  EXPECT_EQ(player.Ended(), row.Ended);
  EXPECT_EQ(player.Paused(), row.Ended);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerPace,
                         ::testing::Values(PaceRow{"AtStartTheFirst", 1, 0, 0, 0, false},
                                           PaceRow{"JustBeforeTheSecond", 1, 99, 0, 0, false},
                                           PaceRow{"OnTheSecondsTime", 1, 100, 1, 1, false},
                                           PaceRow{"TwoDueAtOnce", 1, 250, 2, 2, false},
                                           PaceRow{"TwiceAsFast", 2, 100, 2, 2, false},
                                           PaceRow{"QuarterSpeedNotYet", 0.25, 399, 0, 0, false},
                                           PaceRow{"QuarterSpeedDue", 0.25, 400, 1, 1, false},
                                           PaceRow{"EightTimesToTheEnd", 8, 38, 3, 3, true},
                                           PaceRow{"LongAfterTheEnd", 1, 1'000'000'000'000, 3, 3,
                                                   true},
                                           PaceRow{"ClockGoneBack", 1, -500, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RecordingPlayer, PauseHoldsThePlayheadAndResumeGoesOnFromIt) {
  const RecordingIndex index = FourFrames();
  RecordingPlayer player(index, kStart);
  player.Advance(kStart + 150 * kMs);
  player.Pause(kStart + 150 * kMs);
  EXPECT_EQ(player.Advance(kStart + 10'000 * kMs), 0u);
  EXPECT_EQ(player.Position(), 1u);
  EXPECT_EQ(player.PlayheadNs(kStart + 10'000 * kMs), 150 * kMs);
  player.Resume(kStart + 10'000 * kMs);
  EXPECT_EQ(player.Advance(kStart + 10'049 * kMs), 0u);
  EXPECT_EQ(player.Advance(kStart + 10'050 * kMs), 1u);
  EXPECT_EQ(player.Position(), 2u);
}

TEST(RecordingPlayer, StepPausesAndStopsAtEitherEnd) {
  const RecordingIndex index = FourFrames();
  RecordingPlayer player(index, kStart);
  EXPECT_FALSE(player.Step(-1, kStart));  // nothing before the first frame
  EXPECT_TRUE(player.Paused());
  for (std::size_t expected = 1; expected <= 3; ++expected) {
    EXPECT_TRUE(player.Step(1, kStart));
    EXPECT_EQ(player.Position(), expected);
  }
  EXPECT_FALSE(player.Step(1, kStart));
  EXPECT_TRUE(player.Ended());
  EXPECT_TRUE(player.Step(-1, kStart));
  EXPECT_EQ(player.Position(), 2u);
  EXPECT_FALSE(player.Ended());
  EXPECT_EQ(player.PlayheadNs(kStart + 1'000 * kMs), 200 * kMs);  // still paused, on the frame
}

struct SeekRow {
  const char* Name;
  double Seconds;
  std::size_t Position;
};

class PlayerSeek : public ::testing::TestWithParam<SeekRow> {};

TEST_P(PlayerSeek, LandsOnTheFrameShownAtThatTime) {
  const RecordingIndex index = FourFrames();
  RecordingPlayer player(index, kStart);
  player.SeekSeconds(GetParam().Seconds, kStart);
  EXPECT_EQ(player.Position(), GetParam().Position);
  EXPECT_FALSE(player.Paused());
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerSeek,
                         ::testing::Values(SeekRow{"Start", 0, 0}, SeekRow{"Between", 0.15, 1},
                                           SeekRow{"OnAFrame", 0.2, 2},
                                           SeekRow{"PastTheEnd", 99, 3},
                                           SeekRow{"BeforeTheStart", -1, 0},
                                           SeekRow{"NotANumber", std::nan(""), 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RecordingPlayer, SeekGoesOnPlayingFromTheTimeOrTheFrame) {
  const RecordingIndex index = FourFrames();
  RecordingPlayer player(index, kStart);
  player.SeekSeconds(0.15, kStart);
  EXPECT_EQ(player.Advance(kStart + 50 * kMs), 1u);
  EXPECT_EQ(player.Position(), 2u);

  player.SeekFrame(1, kStart + 50 * kMs);
  EXPECT_EQ(player.Position(), 1u);
  EXPECT_EQ(player.Advance(kStart + 149 * kMs), 0u);
  EXPECT_EQ(player.Advance(kStart + 150 * kMs), 1u);

  player.SeekFrame(99, kStart);
  EXPECT_EQ(player.Position(), 3u);
}

TEST(RecordingPlayer, SpeedOutsideItsRangeChangesNothingAndAChangeKeepsThePlayhead) {
  const RecordingIndex index = FourFrames();
  RecordingPlayer player(index, kStart);
  for (const double bad :
       {0.2, 8.5, 0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(player.SetSpeed(bad, kStart)) << bad;
  }
  EXPECT_EQ(player.Speed(), 1.0);
  player.Advance(kStart + 150 * kMs);
  ASSERT_TRUE(player.SetSpeed(2, kStart + 150 * kMs));
  EXPECT_EQ(player.PlayheadNs(kStart + 150 * kMs), 150 * kMs);
  EXPECT_EQ(player.Advance(kStart + 175 * kMs), 1u);  // 150 + 2 x 25 = 200 ms
  EXPECT_EQ(player.Position(), 2u);
}

TEST(RecordingPlayer, AMarkShowsForTwoSecondsFromItsTime) {
  RecordingIndex index = FourFrames();
  index.Frames.push_back({400, 5'000 * kMs});
  RecordingPlayer player(index, kStart);
  player.Pause(kStart);
  const auto markAt = [&](std::int64_t ms) {
    player.SeekSeconds(static_cast<double>(ms) / 1000.0, kStart);
    player.Pause(kStart);
    return player.MarkShown(kStart);
  };
  EXPECT_EQ(markAt(49), nullptr);
  ASSERT_NE(markAt(50), nullptr);
  EXPECT_EQ(markAt(50)->Kind, MarkKind::HangUp);
  EXPECT_NE(markAt(2049), nullptr);
  EXPECT_EQ(markAt(2050), nullptr);
}

TEST(RecordingPlayer, ResumeAfterTheEndPlaysFromTheStart) {
  const RecordingIndex index = FourFrames();
  RecordingPlayer player(index, kStart);
  player.Advance(kStart + 400 * kMs);
  ASSERT_TRUE(player.Ended());
  player.Resume(kStart + 500 * kMs);
  EXPECT_EQ(player.Position(), 0u);
  EXPECT_FALSE(player.Ended());
  EXPECT_EQ(player.Advance(kStart + 600 * kMs), 1u);
}

// --- The index, from the file's bytes ---------------------------------------------------------

void Put(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> Header(std::uint16_t version = record::kVersion) {
  record::Header header;
  header.MonotonicStartNs = 1'000 * kMs;
  const auto bytes = record::EncodeHeader(header);
  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  out[8] = static_cast<std::uint8_t>(version);
  out[9] = static_cast<std::uint8_t>(version >> 8);
  return out;
}

void AddFrame(std::vector<std::uint8_t>& out, std::int64_t timeNs, std::uint8_t firstSample,
              std::size_t count = 4) {
  out.push_back(record::kFrameKind);
  Put(out, static_cast<std::uint64_t>(timeNs), 8);
  for (std::size_t i = 0; i < wire::kControlFrameBytes; ++i) out.push_back(0);
  Put(out, count, 2);
  for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(firstSample + i));
}

void AddMark(std::vector<std::uint8_t>& out, std::int64_t timeNs, char kind,
             const std::string& port) {
  out.push_back(record::kMarkKind);
  Put(out, static_cast<std::uint64_t>(timeNs), 8);
  out.push_back(static_cast<std::uint8_t>(kind));
  Put(out, port.size(), 2);
  out.insert(out.end(), port.begin(), port.end());
}

bool Index(const std::vector<std::uint8_t>& bytes, RecordingIndex& index, std::string& why) {
  record::MemorySource source(bytes.data(), bytes.size());
  return record::BuildRecordingIndex(source, index, why);
}

TEST(RecordingIndex, TakesFramesAndMarksWithTimesFromTheFirstFrame) {
  std::vector<std::uint8_t> bytes = Header();
  AddMark(bytes, 900 * kMs, 'O', "pts/3");  // before the first frame: counts as its time
  AddFrame(bytes, 1'000 * kMs, 10);
  AddFrame(bytes, 1'100 * kMs, 20);
  AddMark(bytes, 1'150 * kMs, 'H', "");
  AddFrame(bytes, 1'050 * kMs, 30);  // a time that goes back counts as the one before
  RecordingIndex index;
  std::string why;
  ASSERT_TRUE(Index(bytes, index, why)) << why;
  ASSERT_EQ(index.Frames.size(), 3u);
  EXPECT_EQ(index.Frames[0].Offset, record::kHeaderBytes + record::kMarkFixedBytes + 5);
  EXPECT_EQ(index.Frames[1].Offset, index.Frames[0].Offset + record::kFrameFixedBytes + 4);
  EXPECT_EQ(index.Frames[1].TimeNs, 100 * kMs);
  EXPECT_EQ(index.Frames[2].TimeNs, 100 * kMs);
  ASSERT_EQ(index.Marks.size(), 2u);
  EXPECT_EQ(index.Marks[0].TimeNs, 0);
  EXPECT_EQ(index.Marks[0].Port, "pts/3");
  EXPECT_EQ(index.Marks[1].TimeNs, 150 * kMs);
  EXPECT_EQ(index.Marks[1].Kind, MarkKind::HangUp);
  EXPECT_TRUE(index.Fault.empty());
}

TEST(RecordingIndex, ACutOffOrDamagedFileIsIndexedUpToTheFault) {
  std::vector<std::uint8_t> whole = Header();
  AddFrame(whole, 1'000 * kMs, 10);
  AddFrame(whole, 1'100 * kMs, 20);
  const std::uint64_t secondEnds = whole.size();
  AddFrame(whole, 1'200 * kMs, 30);

  std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 2);
  RecordingIndex index;
  std::string why;
  ASSERT_TRUE(Index(cut, index, why)) << why;
  EXPECT_EQ(index.Frames.size(), 2u);
  EXPECT_TRUE(index.Fault.starts_with("cut off")) << index.Fault;
  EXPECT_EQ(index.FaultOffset, secondEnds);

  std::vector<std::uint8_t> damaged = whole;
  damaged[secondEnds] = 7;  // no record kind
  ASSERT_TRUE(Index(damaged, index, why)) << why;
  EXPECT_EQ(index.Frames.size(), 2u);
  EXPECT_TRUE(index.Fault.starts_with("damaged")) << index.Fault;
  EXPECT_EQ(index.FaultOffset, secondEnds);
}

TEST(RecordingIndex, RefusesWhatItCannotPlayWithTheReason) {
  struct Case {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    const char* Reason;
  };
  std::vector<std::uint8_t> newer = Header(2);
  AddFrame(newer, 0, 10);
  std::vector<std::uint8_t> onlyMarks = Header();
  AddMark(onlyMarks, 0, 'O', "ttyUSB0");
  std::vector<std::uint8_t> damagedFirst = Header();
  damagedFirst.push_back('Z');
  const Case cases[] = {
      {"UnknownVersion", newer, "version 2 is not supported"},
      {"NoFrame", onlyMarks, "holds no frame"},
      {"DamagedBeforeAnyFrame", damagedFirst, "holds no frame (damaged"},
      {"NoHeader", {'K', 'A', 'R'}, "too short"},
      {"NotARecording", std::vector<std::uint8_t>(64, 'x'), "not a KARU recording"},
  };
  for (const Case& c : cases) {
    RecordingIndex index;
    std::string why;
    EXPECT_FALSE(Index(c.Bytes, index, why)) << c.Name;
    EXPECT_NE(why.find(c.Reason), std::string::npos) << c.Name << ": " << why;
  }
}

class RecordingFileTest : public RecordFolder {};

TEST_F(RecordingFileTest, ReadsAFrameByNumberAndFailsOnceTheFileIsCut) {
  std::vector<std::uint8_t> bytes = Header();
  AddFrame(bytes, 1'000 * kMs, 10);
  AddFrame(bytes, 1'100 * kMs, 50, 3);
  const std::string path = PathOf("two.krec");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  record::RecordingFile file;
  std::string why;
  ASSERT_TRUE(file.Open(path, why)) << why;
  ASSERT_EQ(file.FrameCount(), 2u);
  record::Record frame;
  ASSERT_TRUE(file.ReadFrame(1, frame));
  EXPECT_EQ(frame.SampleCount, 3);
  EXPECT_EQ(frame.Samples[0], 50);
  EXPECT_EQ(frame.Samples[2], 52);
  EXPECT_FALSE(file.ReadFrame(2, frame));
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(bytes.size() - 1)), 0);
  EXPECT_FALSE(file.ReadFrame(1, frame));
  EXPECT_TRUE(file.ReadFrame(0, frame));
}

TEST_F(RecordingFileTest, RefusesAFifoAFolderAndAMissingFileWithoutWaiting) {
  const std::string fifo = PathOf("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  record::RecordingFile file;
  std::string why;
  EXPECT_FALSE(file.Open(fifo, why));  // no writer: a blocking open would wait for ever
  EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
  EXPECT_FALSE(file.Open(folder_.string(), why));
  EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
  EXPECT_FALSE(file.Open(PathOf("missing.krec"), why));
  EXPECT_NE(why.find("No such file"), std::string::npos) << why;
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
