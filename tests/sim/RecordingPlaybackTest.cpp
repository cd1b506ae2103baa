// SPDX-License-Identifier: GPL-3.0-or-later
// A recording played back on a fake clock: each frame whole, with its start and end codes, when
// its recorded time comes (divided by the speed), from a given second on, again and again with
// a loop; and --info's account of what a recording holds.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/RecordingInfo.h"
#include "sim/RecordingReplay.h"
#include "tests/record/RecordFiles.h"

using sim::RecordingReplay;
using sim::ReplayOptions;
using sim::SimTime;
using std::chrono::milliseconds;

namespace {

constexpr std::int64_t kMs = 1'000'000;

class RecordingPlaybackTest : public RecordFolder {
 protected:
  /// Frames 0, 1, 2 at 100, 200 and 400 ms after the start, frame 1 of 3 samples; a hang-up and
  /// a reopening between frames 1 and 2.
  void SetUp() override {
    RecordFolder::SetUp();
    record::RecordWriter writer;
    ASSERT_FALSE(writer.Start(PathOf("r.krec")).has_value());
    const std::int64_t start = writer.StartMonotonicNs();
    writer.AppendMark(start, record::MarkKind::Opened, "pts/4");
    const std::int64_t times[] = {100 * kMs, 200 * kMs, 400 * kMs};
    for (int n = 0; n < 3; ++n) {
      frames_.push_back(KnownSamples(n, n == 1 ? 3 : record::kMaxSamples));
      writer.AppendFrame(start + times[n], KnownControl(n), frames_[n].data(), frames_[n].size());
      if (n == 1) {
        writer.AppendMark(start + 250 * kMs, record::MarkKind::HangUp, "pts/4");
        writer.AppendMark(start + 300 * kMs, record::MarkKind::PortChange, "ttyUSB0");
      }
    }
    writer.Stop();
    fd_ = ::open(PathOf("r.krec").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
    RecordFolder::TearDown();
  }

  /// Frame n as the line carries it.
  std::vector<std::uint8_t> OnTheLine(int n) const {
    std::vector<std::uint8_t> bytes{0xFF};
    bytes.insert(bytes.end(), frames_[n].begin(), frames_[n].end());
    bytes.push_back(0x00);
    return bytes;
  }

  /// Everything produced at `now`, taken in chunks of `chunk` bytes.
  static std::vector<std::uint8_t> At(RecordingReplay& replay, SimTime now, std::size_t chunk) {
    std::vector<std::uint8_t> all;
    std::vector<std::uint8_t> out(chunk);
    while (std::size_t n = replay.Produce(now, out))
      all.insert(all.end(), out.begin(), out.begin() + n);
    return all;
  }

  std::vector<std::vector<std::uint8_t>> frames_;
  int fd_ = -1;
};

TEST_F(RecordingPlaybackTest, EachFrameGoesOutWholeWhenItsTimeComesAtTheChosenSpeed) {
  for (const std::size_t chunk : {4096u, 7u}) {
    SCOPED_TRACE(chunk);
    ASSERT_EQ(::lseek(fd_, 0, SEEK_SET), 0);
    RecordingReplay replay(fd_, ReplayOptions{2.0, false, 0.0});
    ASSERT_TRUE(replay.Ready()) << replay.Error();
    const SimTime t0 = milliseconds{5000};  // the first frame is due when a listener comes
    EXPECT_EQ(At(replay, t0, chunk), OnTheLine(0));
    EXPECT_TRUE(At(replay, t0 + milliseconds{49}, chunk).empty());
    EXPECT_EQ(At(replay, t0 + milliseconds{50}, chunk), OnTheLine(1));
    EXPECT_FALSE(replay.Finished());
    EXPECT_TRUE(At(replay, t0 + milliseconds{149}, chunk).empty());
    EXPECT_EQ(At(replay, t0 + milliseconds{150}, chunk), OnTheLine(2));
    EXPECT_TRUE(replay.Finished());
    EXPECT_EQ(replay.FramesSent(), 3u);
    EXPECT_TRUE(At(replay, t0 + milliseconds{10000}, chunk).empty());
  }
}

TEST_F(RecordingPlaybackTest, FromASecondOnAndInALoopTheFramesComeAgainAtTheirPace) {
  RecordingReplay replay(fd_, ReplayOptions{1.0, true, 0.15});
  ASSERT_TRUE(replay.Ready());
  const SimTime t0{0};
  EXPECT_EQ(At(replay, t0, 4096), OnTheLine(1));  // frame 0, at 0.1 s, is skipped
  // Frame 2, then at once frame 1 again (the line's pace spaces them), and so on each pass.
  auto twoThenOne = OnTheLine(2);
  const auto one = OnTheLine(1);
  twoThenOne.insert(twoThenOne.end(), one.begin(), one.end());
  EXPECT_EQ(At(replay, t0 + milliseconds{200}, 4096), twoThenOne);
  EXPECT_TRUE(At(replay, t0 + milliseconds{399}, 4096).empty());
  EXPECT_EQ(At(replay, t0 + milliseconds{400}, 4096), twoThenOne);
  EXPECT_FALSE(replay.Finished());
}

TEST_F(RecordingPlaybackTest, InfoTellsTheFramesTheirSpanAndTheMarksAndACutOffEnd) {
  const auto bytes = FileBytes(PathOf("r.krec"));
  const std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 1);
  for (const bool whole : {true, false}) {
    const auto& file = whole ? bytes : cut;
    record::MemorySource source(file.data(), file.size());
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    const int status = sim::PrintRecordingInfo("r.krec", source, out, stderr);
    std::fclose(out);
    const std::string info(text, size);
    std::free(text);
    EXPECT_EQ(status, 0);
    const std::string frames = whole ? "frames: 3 (1003 samples)\n" : "frames: 2 (503 samples)\n";
    const std::string span = whole ? "span: 0.300 s, from 0.100 s to 0.400 s after the start\n"
                                   : "span: 0.100 s, from 0.100 s to 0.200 s after the start\n";
    const std::string end =
        whole ? "end: whole\n"
              : "end: cut off inside a record after byte " +
                    std::to_string(record::kHeaderBytes + 17 + 522 + 25 + 17 + 19) +
                    " (killed while writing?)\n";
    const auto started = info.find("started: ");
    ASSERT_NE(started, std::string::npos) << info;
    EXPECT_EQ(info.substr(0, started), "recording: r.krec\nversion: 1\n");
    EXPECT_EQ(info.substr(info.find('\n', started) + 1),
              frames + span +
                  "marks:\n"
                  "  0.000 s  opened pts/4\n"
                  "  0.250 s  hung up pts/4\n"
                  "  0.300 s  port changed to ttyUSB0\n" +
                  end);
  }
}

TEST_F(RecordingPlaybackTest, InfoAndReplayRefuseAFileThatIsNoRecording) {
  const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o'};
  record::MemorySource source(text.data(), text.size());
  std::FILE* errors = std::tmpfile();
  EXPECT_EQ(sim::PrintRecordingInfo("hello.txt", source, errors, errors), 1);
  std::rewind(errors);
  char line[200] = {};
  ASSERT_NE(std::fgets(line, sizeof line, errors), nullptr);
  EXPECT_EQ(std::string(line),
            "karu-sim: hello.txt: too short for a recording's header at byte 0\n");
  std::fclose(errors);

  const int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  RecordingReplay replay(empty, ReplayOptions{});
  EXPECT_FALSE(replay.Ready());
  EXPECT_NE(replay.Error().find("too short"), std::string::npos);
  ::close(empty);
}

}  // namespace
