// SPDX-License-Identifier: GPL-3.0-or-later
// Auto-set against the simulated device: its panels go out as control frames every 100 ms, the
// device's frames come back at the line's pace through the stream decoder, and each step takes a
// record whose frame started after the control frame that carried it, as the instrument does.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "analysis/AutoSet.h"
#include "scope/AcquisitionRecord.h"
#include "scope/Measurements.h"
#include "scope/SampleStore.h"
#include "serial/ControlFrame.h"
#include "serial/StreamDecoder.h"
#include "sim/LinePacer.h"
#include "sim/SimDevice.h"
#include "wire/TriggerModes.h"

using analysis::AutoSet;
using analysis::AutoSetAnswer;
using analysis::AutoSetOutcome;
using scope::AcquisitionRecord;
using scope::ScopePanel;
using namespace sim;

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

constexpr milliseconds kControlPeriod{100};
constexpr milliseconds kGiveUp{10'000};
constexpr std::uint32_t kBaud = 57600;

/// What a user had set: 20mV on both channels, 1 S, NORM, the level off centre, gain and
/// positions moved.
ScopePanel FarOffPanel() {
  ScopePanel panel{};
  for (scope::ChannelPanel& channel : panel.Ch) channel = {0, false, 90, 150, 40, 200};
  panel.TimeBaseIndex = 10;
  panel.TrigSourceIndex = 0;
  panel.TrigSlopeIndex = 0;
  panel.TrigModeIndex = 1;
  panel.TrigLevelPosition = 60;
  return panel;
}

struct RunResult {
  AutoSetOutcome Outcome = AutoSetOutcome::Step;
  ScopePanel Panel{};
  milliseconds Took{0};
  int Steps = 0;
  /// The first record taken under the panel auto-set ended with.
  std::optional<AcquisitionRecord> After;
};

/// Runs auto-set from `start` against a device with these two signals (none: a silent line),
/// on a simulated clock, the way the window's driver does.
class AutoSetBench {
 public:
  AutoSetBench(const SignalShape& ch1, const SignalShape& ch2, bool silent)
      : device_(ch1, ch2), silent_(silent), pacer_(kBaud, SimTime{0}) {}

  RunResult Run(const ScopePanel& start, bool ch1Shown, bool ch2Shown) {
    // The user's panel has been running for a while.
    applied_ = start;
    SendControl();
    Advance(milliseconds{700});

    RunResult result;
    AutoSet autoSet;
    const SimTime began = now_;
    wanted_ = autoSet.Start(start, ch1Shown, ch2Shown);
    std::uint64_t waitFor = sent_ + 1;
    SimTime stepAt = now_;
    while (now_ - began < kGiveUp) {
      const std::optional<AcquisitionRecord> record = Advance(milliseconds{1});
      if (sent_ == waitFor && sentAt_ > stepAt) stepAt = sentAt_;
      if (record && record->ControlFramesBefore >= waitFor) {
        const AutoSetAnswer answer = autoSet.Next(*record);
        wanted_ = answer.Panel;
        waitFor = sent_ + 1;
        stepAt = now_;
        if (answer.Outcome != AutoSetOutcome::Step) {
          result.Outcome = answer.Outcome;
          break;
        }
        continue;
      }
      if (sent_ >= waitFor && now_ - stepAt > milliseconds{autoSet.RecordWaitMs()}) {
        result.Outcome = autoSet.NoRecord().Outcome;
        break;
      }
    }
    result.Took = duration_cast<milliseconds>(now_ - began);
    result.Steps = autoSet.Steps();
    result.Panel = *wanted_;
    if (result.Outcome != AutoSetOutcome::Done) return result;
    // As MEAS:VPP? after *OPC?: a frame taken under the final panel.
    waitFor = sent_ + 1;
    while (now_ - began < 2 * kGiveUp && !result.After) {
      const std::optional<AcquisitionRecord> record = Advance(milliseconds{1});
      if (record && record->ControlFramesBefore >= waitFor) result.After = record;
    }
    return result;
  }

 private:
  struct TappedBytes {
    AutoSetBench& bench;
    std::span<const std::uint8_t> bytes;
    std::size_t next = 0;
    int ReadByte() {
      if (next >= bytes.size()) return -1;
      const std::uint8_t byte = bytes[next++];
      bench.Tap(byte);
      return byte;
    }
  };

  /// The received frame's bytes and the control frames sent before its start, as the
  /// instrument notes them.
  void Tap(std::uint8_t byte) {
    if (byte == kFrameStartByte) {
      frameCount_ = 0;
      frameStarted_ = true;
      frameControl_ = sent_;
      framePanel_ = applied_;
    } else if (byte != kFrameEndByte && frameCount_ < frameBytes_.size()) {
      frameBytes_[frameCount_++] = byte;
    }
  }

  void SendControl() {
    const wire::ControlFrame frame = serial::EncodeControlFrame(applied_);
    device_.Apply(DecodeControlFrame(frame), now_);
    ++sent_;
    sentAt_ = now_;
  }

  /// Runs the clock for `span`; the record of the last frame that ended meanwhile, if any.
  std::optional<AcquisitionRecord> Advance(milliseconds span) {
    std::optional<AcquisitionRecord> taken;
    const SimTime end = now_ + span;
    while (now_ < end) {
      now_ += milliseconds{1};
      if (now_ % kControlPeriod == SimTime{0}) {
        applied_ = wanted_.value_or(applied_);
        SendControl();
      }
      if (silent_) continue;
      const std::size_t room = std::min(buffer_.size(), pacer_.Allowance(now_));
      const std::size_t n = device_.Produce(now_, std::span(buffer_.data(), room));
      pacer_.Sent(n);
      if (n < room) pacer_.Idle(now_);
      TappedBytes source{*this, std::span(buffer_.data(), n)};
      while (source.next < n) {
        if (!serial::PumpStream(source, store_, false, receive_).FrameEnded) continue;
        if (!frameStarted_) continue;
        frameStarted_ = false;
        AcquisitionRecord record{};
        scope::FillRecordSamples(record, frameBytes_.data(), frameCount_);
        record.Panel = framePanel_;
        record.ControlFramesBefore = frameControl_;
        record.Sequence = ++sequence_;
        taken = record;
      }
    }
    return taken;
  }

  SimDevice device_;
  bool silent_;
  LinePacer pacer_;
  SimTime now_{0};
  std::optional<ScopePanel> wanted_;
  ScopePanel applied_{};
  std::uint64_t sent_ = 0;
  SimTime sentAt_{0};
  scope::SampleStore store_{};
  serial::ReceiveState receive_{};
  std::array<std::uint8_t, 512> buffer_{};
  std::array<std::uint8_t, scope::kPositionsPerFrame> frameBytes_{};
  std::size_t frameCount_ = 0;
  bool frameStarted_ = false;
  std::uint64_t frameControl_ = 0;
  ScopePanel framePanel_{};
  std::uint64_t sequence_ = 0;
};

constexpr SignalShape kFlat{WaveShape::Dc, 0, 0, 0};
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct Row {
  const char* what;
  SignalShape ch1, ch2;
  bool silent;
  AutoSetOutcome outcome;
  int trigger;                ///< for Done: the trigger source
  int range[2][2];            ///< for Done: the lowest and highest range index of each channel
  int timeBase[2];            ///< for Done: the lowest and highest time-base index
  double vpp[2];              ///< for Done: volts peak-to-peak read after, kNone where flat
  double fewestDivisions[2];  ///< for Done: the least peak-to-peak on the screen
};

// clang-format off
const Row kRows[] = {
    {"1 kHz 1 V sine on CH1",
     {WaveShape::Sine, 1000, 1.0, 0}, kFlat, false, AutoSetOutcome::Done,
     0, {{4, 5}, {0, 7}}, {0, 1}, {2.0, kNone}, {3.0, 0}},
    {"square on CH2 larger than the sine on CH1 makes CH2 the trigger source",
     {WaveShape::Sine, 2000, 0.4, 0}, {WaveShape::Square, 500, 1.5, 0}, false, AutoSetOutcome::Done,
     1, {{3, 3}, {4, 5}}, {0, 0}, {0.8, 3.0}, {3.0, 3.0}},
    {"50 Hz triangle: the time base is searched upwards",
     {WaveShape::Triangle, 50, 2.0, 0}, kFlat, false, AutoSetOutcome::Done,
     0, {{5, 5}, {0, 7}}, {3, 3}, {4.0, kNone}, {3.0, 0}},
    {"sine on a 1 V offset: no edge clipped, the trigger at its mid-point",
     {WaveShape::Sine, 1000, 0.5, 1.0}, kFlat, false, AutoSetOutcome::Done,
     0, {{4, 4}, {0, 7}}, {0, 0}, {1.0, kNone}, {1.8, 0}},
    {"flat lines on both channels",
     {WaveShape::Dc, 0, 0.3, 0}, kFlat, false, AutoSetOutcome::NoSignal,
     0, {}, {}, {}, {}},
    {"a silent line",
     {WaveShape::Sine, 1000, 1.0, 0}, kFlat, true, AutoSetOutcome::NoSignal,
     0, {}, {}, {}, {}},
};
// clang-format on

TEST(AutoSetAgainstSimulator, FromAFarOffPanelEachSignalGetsItsRangesTimeBaseAndTrigger) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    AutoSetBench bench(row.ch1, row.ch2, row.silent);
    const RunResult result = bench.Run(FarOffPanel(), true, true);
    ASSERT_EQ(result.Outcome, row.outcome) << "after " << result.Steps << " records";
    if (row.outcome != AutoSetOutcome::Done) {
      // Ends in about a second, not after a frame of the slow time base it started from.
      EXPECT_LT(result.Took, milliseconds{3000});
      continue;
    }
    EXPECT_LT(result.Took, milliseconds{3000}) << result.Steps << " records";
    const ScopePanel& panel = result.Panel;
    EXPECT_EQ(panel.TrigSourceIndex, row.trigger);
    EXPECT_EQ(panel.TrigModeIndex, wire::kTriggerModeAuto);
    EXPECT_GE(panel.TimeBaseIndex, row.timeBase[0]);
    EXPECT_LE(panel.TimeBaseIndex, row.timeBase[1]);
    ASSERT_TRUE(result.After.has_value());
    const AcquisitionRecord& after = *result.After;
    for (int ch = 0; ch < 2; ++ch) {
      SCOPED_TRACE("CH" + std::to_string(ch + 1));
      EXPECT_EQ(panel.Ch[ch].GainCode, 0);
      EXPECT_EQ(panel.Ch[ch].Position, panel.Ch[ch].PositionMax / 2);
      EXPECT_GE(panel.Ch[ch].RangeIndex, row.range[ch][0]);
      EXPECT_LE(panel.Ch[ch].RangeIndex, row.range[ch][1]);
      if (std::isnan(row.vpp[ch])) continue;
      const scope::ChannelMeasurement m = scope::MeasureChannel(after.Channel(ch));
      const scope::MeasuredValues values = scope::ValuesOf(m, scope::ScaleOf(after.Panel, ch));
      EXPECT_FALSE(values.TopClipped || values.BottomClipped);
      EXPECT_NEAR(values.Vpp, row.vpp[ch], row.vpp[ch] * 0.04);
      const double divisions = (m.MaxLevel - m.MinLevel) / wire::kLevelsPerDivision;
      EXPECT_GE(divisions, row.fewestDivisions[ch]);
      EXPECT_LE(divisions, analysis::kAutoSetMostDivisions);
      if (ch != row.trigger) continue;
      // 2 to 5 periods, the trigger at the middle of the trace.
      const double periods = scope::kSamplesPerChannel / m.PeriodSamples;
      EXPECT_GE(periods, analysis::kAutoSetFewestPeriods * 0.98);
      EXPECT_LE(periods, analysis::kAutoSetMostPeriods * 1.02);
      const double mid = (m.MaxLevel + m.MinLevel) / 2.0;
      EXPECT_NEAR(scope::TriggerLevelOf(panel.TrigLevelPosition), mid, 2.0);
    }
  }
}

}  // namespace
