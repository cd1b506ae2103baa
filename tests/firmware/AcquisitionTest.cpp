// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware's sweeps and trigger on the host, fed levels pair by pair as the main loop feeds
// them: where the trigger lands in the frame, AUTO's timeout, NORM's silence, SINGLE and its
// reset, the slow time bases' stream, and a busy line.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "firmware/core/Acquisition.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kPre = KARU_PRE_TRIGGER_SAMPLES;
constexpr int kOtherChannelLevel = 7;

/// A triangle of levels from -100 to +98 and back, 200 pairs a period: it crosses 0 upwards
/// at pair 50 of each period and downwards at pair 150.
int Triangle(long pair) {
  const int phase = static_cast<int>(pair % 200);
  return phase < 100 ? -100 + 2 * phase : 100 - 2 * (phase - 100);
}

class FirmwareAcquisitionTest : public testing::Test {
 protected:
  void Start(std::uint8_t timeBase, std::uint8_t mode) {
    KaruDefaultSettings(&settings_);
    settings_.TimeBase = timeBase;
    settings_.TriggerMode = mode;
    KaruAcquisitionInit(&acquisition_, &settings_);
  }
  /// Applies the settings as the chip's main loop does, dropping the queue when told to.
  void Configure() {
    if (KaruAcquisitionConfigure(&acquisition_, &settings_)) line_.Tail = line_.Head;
  }
  /// One pair; the line then carries everything queued, as if it were infinitely fast.
  void Take(int ch1, int ch2) {
    KaruAcquisitionTake(&acquisition_, &line_, static_cast<std::int16_t>(ch1),
                        static_cast<std::int16_t>(ch2));
    if (lineIsFast_) Drain();
  }
  /// Pairs from the triangle on the source channel (`channel`), the other one steady.
  void TakeTriangle(long pairs, int channel = 0) {
    for (long i = 0; i < pairs; ++i, ++pair_) {
      const int wave = Triangle(pair_);
      Take(channel == 0 ? wave : kOtherChannelLevel, channel == 0 ? kOtherChannelLevel : wave);
    }
  }
  void TakeSteady(long pairs) {
    for (long i = 0; i < pairs; ++i) Take(-3, kOtherChannelLevel);
  }
  void Drain() {
    int pending;
    do {
      pending = KaruAcquisitionPump(&acquisition_, &line_);
      while (!KaruFifoEmpty(&line_)) sent_.push_back(KaruFifoPop(&line_));
    } while (pending);
  }
  /// The whole frames sent so far, each checked for its form.
  std::vector<Bytes> Frames() const {
    std::vector<Bytes> frames;
    for (std::size_t i = 0; i < sent_.size(); ++i) {
      if (sent_[i] != KARU_START_CODE) continue;
      Bytes frame;
      std::size_t j = i + 1;
      for (; j < sent_.size() && sent_[j] != KARU_END_CODE && sent_[j] != KARU_START_CODE; ++j) {
        frame.push_back(sent_[j]);
      }
      if (j < sent_.size() && sent_[j] == KARU_END_CODE) frames.push_back(frame);
      i = j - 1;
    }
    return frames;
  }
  std::size_t FrameStarts() const {
    std::size_t starts = 0;
    for (const std::uint8_t byte : sent_) starts += byte == KARU_START_CODE;
    return starts;
  }
  static int Level(const Bytes& frame, int sample, int channel) {
    return frame.at(static_cast<std::size_t>(2 * sample + channel)) - KARU_SAMPLE_ZERO_BYTE;
  }

  KaruSettings settings_{};
  KaruAcquisition acquisition_{};
  KaruByteFifo line_{};
  Bytes sent_;
  long pair_ = 0;
  bool lineIsFast_ = true;
};

struct TriggerCase {
  const char* what;
  std::uint8_t source, falling;
};

class FirmwareTriggerTest : public FirmwareAcquisitionTest,
                            public testing::WithParamInterface<TriggerCase> {};

TEST_P(FirmwareTriggerTest, TheCrossingComesAfterThePreTriggerShare) {
  const TriggerCase& c = GetParam();
  Start(2, KARU_MODE_NORM);
  settings_.TriggerSource = c.source;
  settings_.TriggerFalling = c.falling;
  settings_.TriggerLevelCode = 125 - 10;  // the screen level +10
  Configure();
  TakeTriangle(2000, c.source);
  const auto frames = Frames();
  ASSERT_GE(frames.size(), 3u) << c.what;
  for (const Bytes& frame : frames) {
    ASSERT_EQ(frame.size(), 2u * KARU_SAMPLES_PER_SWEEP) << c.what;
    const int before = Level(frame, kPre - 1, c.source);
    const int at = Level(frame, kPre, c.source);
    if (c.falling) {
      EXPECT_TRUE(before > 10 && at <= 10) << c.what << ": " << before << " then " << at;
    } else {
      EXPECT_TRUE(before < 10 && at >= 10) << c.what << ": " << before << " then " << at;
    }
    // Each pair of the frame is consecutive: the triangle moves by two levels a pair.
    for (int i = 1; i < KARU_SAMPLES_PER_SWEEP; ++i) {
      ASSERT_EQ(std::abs(Level(frame, i, c.source) - Level(frame, i - 1, c.source)), 2)
          << c.what << " at " << i;
      ASSERT_EQ(Level(frame, i, 1 - c.source), kOtherChannelLevel) << c.what;
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(SourcesAndSlopes, FirmwareTriggerTest, testing::Values(
    TriggerCase{"CH1 rising",  0, 0},
    TriggerCase{"CH1 falling", 0, 1},
    TriggerCase{"CH2 rising",  1, 0},
    TriggerCase{"CH2 falling", 1, 1}));
// clang-format on

TEST_F(FirmwareAcquisitionTest, AutoSweepsOnItsOwnAfter100MillisecondsWithoutATrigger) {
  Start(2, KARU_MODE_AUTO);  // 80 us a pair: 1250 pairs make 100 ms
  const long toFirstFrame = kPre + 1250 + (KARU_SAMPLES_PER_SWEEP - kPre - 1);
  TakeSteady(toFirstFrame - 1);
  EXPECT_EQ(FrameStarts(), 0u);
  TakeSteady(1);
  ASSERT_EQ(Frames().size(), 1u);
  EXPECT_EQ(Level(Frames()[0], 0, 0), -3);
}

TEST_F(FirmwareAcquisitionTest, NormWithoutATriggerSendsNothing) {
  Start(2, KARU_MODE_NORM);
  TakeSteady(100'000);  // eight seconds of pairs
  EXPECT_TRUE(sent_.empty());
}

TEST_F(FirmwareAcquisitionTest, SingleSendsOneFrameUntilTheResetRequest) {
  Start(2, KARU_MODE_SINGLE);
  TakeTriangle(5000);
  EXPECT_EQ(Frames().size(), 1u);
  settings_.TriggerReset = 1;  // "Res.": one frame with the bit
  Configure();
  settings_.TriggerReset = 0;  // the frames after it, without
  Configure();
  TakeTriangle(5000);
  EXPECT_EQ(Frames().size(), 2u);
  settings_.TriggerMode = KARU_MODE_AUTO;  // leaving SINGLE re-arms too
  Configure();
  TakeTriangle(5000);
  EXPECT_GT(Frames().size(), 10u);
}

TEST_F(FirmwareAcquisitionTest, ChangingToSingleRearmsAtOnce) {
  Start(2, KARU_MODE_NORM);
  TakeTriangle(5000);
  const std::size_t before = Frames().size();
  settings_.TriggerMode = KARU_MODE_SINGLE;
  Configure();
  TakeTriangle(5000);
  EXPECT_EQ(Frames().size(), before + 1);
}

TEST_F(FirmwareAcquisitionTest, SlowTimeBasesSendTheStartAtTheTriggerAndEachPairAsTaken) {
  Start(5, KARU_MODE_NORM);  // 20 ms a division: a sweep of 200 ms goes out as taken
  settings_.TriggerLevelCode = 125;
  Configure();
  // Upward through 0 at pair 50: the 0xFF comes with that pair, with the share before it.
  TakeTriangle(50);
  EXPECT_TRUE(sent_.empty());
  TakeTriangle(1);
  ASSERT_EQ(sent_.size(), 1u + 2u * (kPre + 1));
  EXPECT_EQ(sent_[0], KARU_START_CODE);
  EXPECT_EQ(Level(Bytes(sent_.begin() + 1, sent_.end()), kPre, 0), 0);
  for (int i = kPre + 1; i < KARU_SAMPLES_PER_SWEEP; ++i) {
    const std::size_t queued = sent_.size();
    TakeTriangle(1);
    ASSERT_EQ(sent_.size(), queued + (i == KARU_SAMPLES_PER_SWEEP - 1 ? 3u : 2u)) << i;
  }
  EXPECT_EQ(sent_.back(), KARU_END_CODE);
  ASSERT_EQ(Frames().size(), 1u);
  EXPECT_EQ(Frames()[0].size(), 2u * KARU_SAMPLES_PER_SWEEP);
}

TEST_F(FirmwareAcquisitionTest, ANewTimeBaseDropsTheFrameBeingSent) {
  lineIsFast_ = false;
  Start(2, KARU_MODE_AUTO);
  TakeTriangle(400);  // a sweep is done and waits for the line
  KaruAcquisitionPump(&acquisition_, &line_);
  ASSERT_FALSE(KaruFifoEmpty(&line_));
  settings_.TimeBase = 3;
  Configure();
  EXPECT_TRUE(KaruFifoEmpty(&line_));
  EXPECT_EQ(KaruAcquisitionPump(&acquisition_, &line_), 0);
  EXPECT_TRUE(KaruFifoEmpty(&line_));
}

TEST_F(FirmwareAcquisitionTest, ABusyLineDelaysSweepsButEveryFrameIsWholeAndTriggered) {
  lineIsFast_ = false;
  Start(0, KARU_MODE_NORM);
  // A byte on the line for every two pairs taken: sweeps come faster than frames go.
  for (int i = 0; i < 20'000; ++i) {
    TakeTriangle(1);
    KaruAcquisitionPump(&acquisition_, &line_);
    if (i % 2 == 0 && !KaruFifoEmpty(&line_)) sent_.push_back(KaruFifoPop(&line_));
  }
  const auto frames = Frames();
  ASSERT_GE(frames.size(), 5u);
  for (const Bytes& frame : frames) {
    ASSERT_EQ(frame.size(), 2u * KARU_SAMPLES_PER_SWEEP);
    EXPECT_LT(Level(frame, kPre - 1, 0), 0);
    EXPECT_GE(Level(frame, kPre, 0), 0);
  }
  EXPECT_EQ(acquisition_.Dropped, 0);
}

}  // namespace
