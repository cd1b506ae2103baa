// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "sim/LinePacer.h"

using namespace sim;

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Frame = std::vector<std::uint8_t>;

constexpr SignalShape kSine1kHz{WaveShape::Sine, 1000.0, 1.0, 0.0};
constexpr SignalShape kSquare250Hz{WaveShape::Square, 250.0, 0.5, 0.0};
constexpr SignalShape kZeroVolts{WaveShape::Dc, 0.0, 0.0, 0.0};

DeviceSettings Settings(int timeBase, int mode, int levelCode = 125, bool falling = false) {
  DeviceSettings s = kPowerOnSettings;
  s.TimeBaseCode = timeBase;
  s.TriggerModeCode = mode;
  s.TriggerLevelCode = levelCode;
  s.TriggerFalling = falling;
  return s;
}

// Drives a device on a fake clock, as if the line had unlimited room unless a pacer is given.
class DeviceRun {
 public:
  explicit DeviceRun(SimDevice& device) : device_(device) {}

  void Apply(const DeviceSettings& s) { device_.Apply(s, now_); }

  /// Advances the clock in `step`s up to `span` later, collecting everything produced.
  void Advance(SimTime span, SimTime step = milliseconds{1}, LinePacer* pacer = nullptr) {
    const SimTime end = now_ + span;
    while (now_ < end) {
      now_ += step;
      std::size_t room = buffer_.size();
      if (pacer) room = std::min(room, pacer->Allowance(now_));
      const std::size_t n = device_.Produce(now_, std::span(buffer_.data(), room));
      if (pacer) {
        pacer->Sent(n);
        if (n < room) pacer->Idle(now_);
      }
      if (n > 0 && firstByteAt_ < SimTime::zero()) firstByteAt_ = now_;
      bytes_.insert(bytes_.end(), buffer_.begin(), buffer_.begin() + n);
    }
  }

  /// Whole frames in the stream: 0xFF, 500 samples, 0x00.
  std::vector<Frame> Frames() const {
    std::vector<Frame> frames;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
      if (bytes_[i] != kFrameStartByte || i + kFrameBytes > bytes_.size()) continue;
      if (bytes_[i + kFrameBytes - 1] != kFrameEndByte) continue;
      frames.emplace_back(bytes_.begin() + i, bytes_.begin() + i + kFrameBytes);
      i += kFrameBytes - 1;
    }
    return frames;
  }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  SimTime Now() const { return now_; }
  SimTime FirstByteAt() const { return firstByteAt_; }

 private:
  SimDevice& device_;
  SimTime now_{0};
  SimTime firstByteAt_{-1};
  std::array<std::uint8_t, 8192> buffer_{};
  std::vector<std::uint8_t> bytes_;
};

int Sample(const Frame& frame, int channel, int index) {
  return frame[1 + 2 * index + channel];
}

TEST(SimDevice, SendsWellFormedFramesOnlyWithSamplesThatCannotBeTakenForFrameMarks) {
  // 100 V peak on 20 mV/div drives both ends far off the screen.
  SimDevice device({WaveShape::Sine, 1000.0, 100.0, 0.0}, {WaveShape::Square, 250.0, 100.0, 0.0});
  DeviceRun run(device);
  DeviceSettings s = Settings(1, 0);
  s.Channel[0].RangeCode = s.Channel[1].RangeCode = 0;
  run.Apply(s);
  run.Advance(milliseconds{500});

  // The stream holds nothing but whole frames back to back.
  const auto frames = run.Frames();
  ASSERT_GE(frames.size(), 10u);
  EXPECT_EQ(run.Bytes().size() / kFrameBytes, frames.size());
  bool sawTop = false, sawBottom = false;
  for (const Frame& frame : frames) {
    for (int i = 1; i < kFrameBytes - 1; ++i) {
      ASSERT_NE(frame[i], 0x00);
      ASSERT_NE(frame[i], 0xFF);
      sawTop |= frame[i] == 0xFE;
      sawBottom |= frame[i] == 0x01;
    }
  }
  EXPECT_TRUE(sawTop);
  EXPECT_TRUE(sawBottom);
}

TEST(SimDevice, RangePositionAndGainShapeTheSamples) {
  SimDevice device({WaveShape::Dc, 0.0, 0.5, 0.0}, kZeroVolts);
  DeviceRun run(device);
  DeviceSettings s = Settings(0, 0);
  s.Channel[0] = {4, false, 100, 150};  // 0.5 V at 500 mV/div, x2.5: 2.5 divisions
  s.Channel[1] = {5, false, 200, 0};    // 0 V, trace at the top of the slider's travel
  run.Apply(s);
  run.Advance(milliseconds{300});
  const auto frames = run.Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(Sample(frames.back(), 0, 0), 128 + 78);  // 2.5 x 31.25 = 78.125
  EXPECT_EQ(Sample(frames.back(), 1, 0), 128 + 100);

  s.Channel[0].AcCoupled = true;  // a DC input has nothing left
  run.Apply(s);
  const std::size_t before = run.Frames().size();
  run.Advance(milliseconds{500});
  const auto after = run.Frames();
  ASSERT_GT(after.size(), before + 1);
  EXPECT_EQ(Sample(after.back(), 0, 0), 128);
}

struct TriggerCase {
  const char* Name;
  int Source;
  bool Falling;
  int LevelCode;
};

class SimDeviceTrigger : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(SimDeviceTrigger, FramesStartWhereTheSourceCrossesTheLevelOnTheSlope) {
  const TriggerCase c = GetParam();
  SimDevice device(kSine1kHz, {WaveShape::Triangle, 300.0, 1.0, 0.0});
  DeviceRun run(device);
  DeviceSettings s = Settings(1, 1, c.LevelCode, c.Falling);  // NORM: triggered frames only
  s.TriggerSource = c.Source;
  run.Apply(s);
  run.Advance(milliseconds{500});
  const auto frames = run.Frames();
  ASSERT_GE(frames.size(), 5u);
  // The sweep starts at the crossing itself: the first sample is on the level (the sine moves
  // 0.2 levels per microsecond), and the trace goes on in the slope's direction.
  const int level = 128 + static_cast<int>(TriggerLevel(c.LevelCode));
  for (const Frame& frame : frames) {
    const int first = Sample(frame, c.Source, 0);
    const int second = Sample(frame, c.Source, 1);
    EXPECT_EQ(first, level);
    if (c.Falling) {
      EXPECT_LT(second, first);
    } else {
      EXPECT_GT(second, first);
    }
  }
}

TEST(SimDevice, TriggeredFramesOfASquareWaveStartExactlyOnItsEdge) {
  SimDevice device(kSine1kHz, kSquare250Hz);
  DeviceRun run(device);
  DeviceSettings s = Settings(1, 1);  // 40 us a sample: 100 samples per period of 4 ms
  s.TriggerSource = 1;
  run.Apply(s);
  run.Advance(milliseconds{500});
  const auto frames = run.Frames();
  ASSERT_GE(frames.size(), 5u);
  const int high = 128 + 16, low = 128 - 16;  // 0.5 V at 1 V/div: 15.6 levels
  for (const Frame& frame : frames) {
    EXPECT_EQ(Sample(frame, 1, 0), high);
    EXPECT_EQ(Sample(frame, 1, 49), high);
    EXPECT_EQ(Sample(frame, 1, 50), low);
    EXPECT_EQ(Sample(frame, 1, 99), low);
    EXPECT_EQ(Sample(frame, 1, 100), high);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Slopes, SimDeviceTrigger,
    ::testing::Values(TriggerCase{"Ch1RisingAtCentre", 0, false, 125},
                      TriggerCase{"Ch1FallingAtCentre", 0, true, 125},
                      TriggerCase{"Ch1RisingHigh", 0, false, 105},  // +20 levels
                      TriggerCase{"Ch1FallingLow", 0, true, 145},   // -20 levels
                      TriggerCase{"Ch2RisingAtCentre", 1, false, 125},
                      TriggerCase{"Ch2FallingHigh", 1, true, 110}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SimDevice, NormalSendsNothingWithoutATriggerWhileAutoFreeRunsAfterItsTimeout) {
  SimDevice normal(kZeroVolts, kZeroVolts);
  DeviceRun normalRun(normal);
  normalRun.Apply(Settings(0, 1));
  normalRun.Advance(milliseconds{1000});
  EXPECT_TRUE(normalRun.Bytes().empty());

  SimDevice automatic(kZeroVolts, kZeroVolts);
  DeviceRun autoRun(automatic);
  autoRun.Apply(Settings(0, 0));
  autoRun.Advance(milliseconds{1000});
  EXPECT_GE(autoRun.FirstByteAt(), kAutoTriggerTimeout);
  EXPECT_LE(autoRun.FirstByteAt(), kAutoTriggerTimeout + milliseconds{10});
  EXPECT_GE(autoRun.Frames().size(), 5u);
}

TEST(SimDevice, SwitchingTheTriggerSourceIsNoCrossingInItself) {
  // CH1 sits above the trigger level, CH2 below: neither ever crosses it.
  SimDevice device({WaveShape::Dc, 0.0, 1.0, 0.0}, {WaveShape::Dc, 0.0, -1.0, 0.0});
  DeviceRun run(device);
  DeviceSettings s = Settings(1, 1);
  s.TriggerSource = 1;
  run.Apply(s);
  run.Advance(milliseconds{50});
  s.TriggerSource = 0;
  run.Apply(s);
  run.Advance(milliseconds{200});
  EXPECT_TRUE(run.Bytes().empty());
}

TEST(SimDevice, SingleSendsOneFrameAndWaitsForTheResetRequest) {
  SimDevice device(kSine1kHz, kSquare250Hz);
  DeviceRun run(device);
  DeviceSettings single = Settings(1, 2);
  run.Apply(single);
  run.Advance(milliseconds{500});
  EXPECT_EQ(run.Frames().size(), 1u);
  EXPECT_EQ(run.Bytes().size(), std::size_t{kFrameBytes});

  run.Apply(single);  // the next control frames without the reset bit change nothing
  run.Advance(milliseconds{500});
  EXPECT_EQ(run.Bytes().size(), std::size_t{kFrameBytes});

  DeviceSettings reset = single;
  reset.ResetRequest = true;
  run.Apply(reset);
  run.Apply(single);
  run.Advance(milliseconds{500});
  EXPECT_EQ(run.Frames().size(), 2u);
  EXPECT_EQ(run.Bytes().size(), 2u * kFrameBytes);

  run.Apply(Settings(1, 0));  // back to AUTO: free-running again
  run.Advance(milliseconds{500});
  EXPECT_GT(run.Frames().size(), 10u);
}

TEST(SimDevice, SingleWithoutATriggerSendsNothingEvenAfterTheAutoTimeout) {
  SimDevice device(kZeroVolts, kZeroVolts);
  DeviceRun run(device);
  run.Apply(Settings(0, 2));
  run.Advance(milliseconds{1000});
  EXPECT_TRUE(run.Bytes().empty());
}

TEST(SimDevice, SlowTimeBasesSendEachSampleAsItIsTaken) {
  SimDevice device(kSine1kHz, kSquare250Hz);
  DeviceRun run(device);
  run.Apply(Settings(10, 0));  // 1 s/div: a sample every 40 ms, a frame every 10 s
  for (int k = 1; k <= 20; ++k) {
    run.Advance(milliseconds{100});
    // Never ahead of the sweep: the start byte plus one pair per 40 ms taken so far.
    const std::size_t taken = 1 + 2 * (run.Now() / microseconds{40'000} + 1);
    EXPECT_LE(run.Bytes().size(), taken) << "at " << run.Now().count() << " us";
    EXPECT_GE(run.Bytes().size() + 2 * 4, taken) << "at " << run.Now().count() << " us";
  }
  EXPECT_EQ(run.Bytes().front(), kFrameStartByte);
  EXPECT_TRUE(run.Frames().empty());  // the sweep is still going on
}

TEST(SimDevice, FastTimeBasesSendAFrameOnlyOnceItsSweepIsComplete) {
  SimDevice device(kSine1kHz, kSquare250Hz);
  DeviceRun run(device);
  run.Apply(Settings(4, 0));  // 10 ms/div: a 100 ms sweep
  run.Advance(milliseconds{99});
  EXPECT_TRUE(run.Bytes().empty());
  run.Advance(milliseconds{3});
  EXPECT_EQ(run.Bytes().size(), std::size_t{kFrameBytes});
}

TEST(SimDevice, ANewTimeBaseDropsTheSlowSweepInProgress) {
  SimDevice device(kSine1kHz, kSquare250Hz);
  DeviceRun run(device);
  run.Apply(Settings(10, 0));
  run.Advance(milliseconds{2000});
  const std::size_t partial = run.Bytes().size();
  ASSERT_GT(partial, 10u);
  run.Apply(Settings(0, 0));  // 500 us/div
  run.Advance(milliseconds{20});
  const auto frames = run.Frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(run.Bytes()[partial], kFrameStartByte);  // the new frame follows straight on
}

TEST(SimDevice, OutputCutIntoSmallPiecesIsTheSameStream) {
  SimDevice whole(kSine1kHz, kSquare250Hz);
  SimDevice pieces(kSine1kHz, kSquare250Hz);
  std::vector<std::uint8_t> a, b;
  std::array<std::uint8_t, 4096> big{};
  std::array<std::uint8_t, 7> small{};
  for (SimTime now{0}; now < milliseconds{300}; now += milliseconds{3}) {
    const std::size_t n = whole.Produce(now, big);
    a.insert(a.end(), big.begin(), big.begin() + n);
    std::size_t m;
    do {
      m = pieces.Produce(now, small);
      b.insert(b.end(), small.begin(), small.begin() + m);
    } while (m == small.size());
  }
  ASSERT_GT(a.size(), 5u * kFrameBytes);
  EXPECT_EQ(a, b);
}

TEST(SimDevice, OnA57600BaudLineFramesFollowEachOtherAsTheLineAllows) {
  SimDevice device(kSine1kHz, kSquare250Hz);
  DeviceRun run(device);
  run.Apply(Settings(3, 0));  // 5 ms/div: each sweep takes 50 ms, the line 87 ms per frame
  LinePacer pacer(57600, SimTime{0});
  run.Advance(milliseconds{2000}, milliseconds{2}, &pacer);
  // 5760 characters a second carry 11.47 frames of 502 bytes.
  EXPECT_LE(run.Bytes().size(), 2u * 5760u);
  EXPECT_GE(run.Frames().size(), 21u);
}

// Free-running, the trigger and the time base's pace count for nothing: at the fastest and the
// slowest time base, and in NORM on a signal that never crosses the level, frames follow each
// other as fast as the line carries them, and no frame repeats the one before it.
class SimDeviceFreeRunning : public ::testing::TestWithParam<int> {};

TEST_P(SimDeviceFreeRunning, SendsNewFramesBackToBackAtTheLineRate) {
  SimDevice device({WaveShape::Sine, 0.37, 1.0, 0.0}, kSquare250Hz, true);
  DeviceRun run(device);
  run.Apply(Settings(GetParam(), 1, 250));  // NORM, level far below the signals
  LinePacer pacer(57600, SimTime{0});
  run.Advance(milliseconds{2000}, milliseconds{2}, &pacer);

  // 2 s of a 57600-baud line carry 11,520 characters: 22.9 frames of 502 bytes.
  EXPECT_GE(run.Bytes().size(), 11520u - kFrameBytes);
  const auto frames = run.Frames();
  EXPECT_EQ(frames.size(), run.Bytes().size() / kFrameBytes);
  ASSERT_GE(frames.size(), 22u);
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_NE(frames[i], frames[i - 1]) << i;
}

INSTANTIATE_TEST_SUITE_P(TimeBases, SimDeviceFreeRunning, ::testing::Values(0, 10),
                         [](const auto& info) {
                           return info.param == 0 ? std::string("Fastest") : "Slowest";
                         });

}  // namespace
