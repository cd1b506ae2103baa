// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/Measurements.h"

#include "scope/PanelScale.h"
#include "scope/Readouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

using namespace scope;

namespace {

constexpr int kFull = 249;  ///< slots a full frame lets the screen draw

ChannelBuffer Frame(int count, const std::function<double(int)>& level) {
  ChannelBuffer channel{};
  for (int i = 0; i < count; ++i) {
    channel.Samples[i] = static_cast<std::int32_t>(std::clamp(std::lround(level(i)), -128L, 127L));
  }
  channel.LastIndex = count;
  return channel;
}

double Sine(int i, double amplitude, double period) {
  return amplitude * std::sin(2 * std::numbers::pi * i / period);
}

/// Repeatable noise of +-8 levels.
double Noise(int i) {
  return static_cast<double>((static_cast<unsigned>(i) * 1103515245u + 12345u) >> 16 & 15) - 8;
}

struct MeasureCase {
  const char* name;
  ChannelBuffer frame;
  int count;
  std::int32_t max, min;
  double period;  ///< 0: no period
};

TEST(Measurements, SyntheticFramesGiveTheirExtremesExactlyAndTheirPeriodWithinASample) {
  const ChannelBuffer noisy = Frame(kFull, [](int i) { return Sine(i, 100, 50) + Noise(i); });
  const auto [noisyMin, noisyMax] = std::minmax_element(noisy.Samples, noisy.Samples + kFull);
  const MeasureCase cases[] = {
      {"sine", Frame(kFull, [](int i) { return Sine(i, 100, 50); }), kFull, 100, -100, 50},
      {"square", Frame(kFull, [](int i) { return (i / 20) % 2 ? -80 : 80; }), kFull, 80, -80, 40},
      {"triangle", Frame(kFull, [](int i) { return 60 - 4 * std::abs(i % 60 - 30) + 0.0 * i; }),
       kFull, 60, -60, 60},
      {"dc", Frame(kFull, [](int) { return 37; }), kFull, 37, 37, 0},
      {"noisy sine", noisy, kFull, *noisyMax, *noisyMin, 50},
      {"clipped", Frame(kFull, [](int i) { return Sine(i, 300, 64); }), kFull, 127, -128, 64},
      {"one period only", Frame(kFull, [](int i) { return Sine(i, 90, 250); }), kFull, 90, -90, 0},
      {"two rising edges", Frame(kFull, [](int i) { return (i + 75) % 150 < 75 ? -50 : 50; }),
       kFull, 50, -50, 150},
  };
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ChannelMeasurement m = MeasureChannel(c.frame);
    EXPECT_EQ(m.Count, c.count);
    EXPECT_EQ(m.MaxLevel, c.max);
    EXPECT_EQ(m.MinLevel, c.min);
    if (c.period == 0) {
      EXPECT_EQ(m.PeriodSamples, 0.0);
    } else {
      EXPECT_NEAR(m.PeriodSamples, c.period, 1.0);
    }
  }
}

TEST(Measurements, OnlyTheSlotsTheScreenDrawsCount) {
  ChannelBuffer channel = Frame(10, [](int i) { return i; });
  channel.Samples[10] = 120;  // not drawn: at LastIndex
  const ChannelMeasurement m = MeasureChannel(channel);
  EXPECT_EQ(m.Count, 10);
  EXPECT_EQ(m.MaxLevel, 9);
  EXPECT_DOUBLE_EQ(m.MeanLevel, 4.5);
  EXPECT_EQ(MeasureChannel(ChannelBuffer{}).Count, 0);
}

TEST(Measurements, TheMagnifierMeasuresOnlyThePartItShows) {
  // Slots 100..150 are on the screen at x5 from 100: a ramp 0..250 shows 100..150 of it.
  const ChannelBuffer ramp = Frame(kFull, [](int i) { return i / 2; });
  const ChannelMeasurement m = MeasureChannel(ramp, MagnifiedSpan(100));
  EXPECT_EQ(m.Count, 51);
  EXPECT_EQ(m.MinLevel, 50);
  EXPECT_EQ(m.MaxLevel, 75);
  // A span past the frame's end stops at its last drawn slot.
  EXPECT_EQ(MeasureChannel(ramp, MagnifiedSpan(200)).Count, kFull - 200);
}

TEST(Measurements, EdgesOfTheScreenAreFlaggedAsClipped) {
  const ChannelMeasurement inside =
      MeasureChannel(Frame(kFull, [](int i) { return Sine(i, 124, 50); }));
  EXPECT_FALSE(inside.TopClipped || inside.BottomClipped);
  const ChannelMeasurement top =
      MeasureChannel(Frame(kFull, [](int i) { return 60 + Sine(i, 70, 50); }));
  EXPECT_TRUE(top.TopClipped);
  EXPECT_FALSE(top.BottomClipped);
  const ChannelMeasurement bottom =
      MeasureChannel(Frame(kFull, [](int i) { return -60 + Sine(i, 70, 50); }));
  EXPECT_TRUE(bottom.BottomClipped);
  EXPECT_FALSE(bottom.TopClipped);
}

TEST(Measurements, TheMeanOfWholePeriodsIsSteadyFromFrameToFrame) {
  // A zero-mean triangle and a sine, caught at every phase: the mean over all slots sways with the
  // part period at the ends, the mean over whole periods stays within a fraction of a level.
  for (double period : {37.3, 60.0, 83.0}) {
    for (int phase = 0; phase < 40; ++phase) {
      SCOPED_TRACE(testing::Message() << "period " << period << ", phase " << phase);
      const ChannelMeasurement triangle = MeasureChannel(Frame(kFull, [&](int i) {
        const double x = std::fmod((i + phase) / period, 1.0);
        return 100 * (x < 0.5 ? 4 * x - 1 : 3 - 4 * x);
      }));
      EXPECT_NEAR(triangle.MeanLevel, 0.0, 0.6);
      const ChannelMeasurement sine =
          MeasureChannel(Frame(kFull, [&](int i) { return Sine(i + phase, 90, period); }));
      EXPECT_NEAR(sine.MeanLevel, 0.0, 0.6);
    }
  }
}

std::vector<std::string> LinesOf(const ChannelMeasurement& m, const MeasurementScale& scale) {
  FixedText lines[kMeasurementLines];
  MeasurementLines(m, scale, lines);
  return {std::string(lines[0].View()), std::string(lines[1].View()), std::string(lines[2].View())};
}

constexpr double kLevel500mV = 0.5 / 31.25;       ///< 16 mV a level
constexpr double kLevel500mVAtX25 = 0.2 / 31.25;  ///< 6.4 mV a level
constexpr double kFortyMicroseconds = 40e-6;      ///< 1 ms a division

struct LinesCase {
  const char* name;
  ChannelMeasurement measurement;
  MeasurementScale scale;
  std::vector<std::string> lines;
};

TEST(Measurements, LinesGiveVoltsOnTheScreensScaleWithTheirMarks) {
  // +-50 levels, 50 samples a period, starting high: rising edges at 50, 100, 150 and 200, so the
  // mean over whole periods is exactly 0.
  const ChannelMeasurement square =
      MeasureChannel(Frame(kFull, [](int i) { return (i / 25) % 2 ? -50 : 50; }));
  const ChannelMeasurement clipped =
      MeasureChannel(Frame(kFull, [](int i) { return Sine(i, 300, 64); }));
  const ChannelMeasurement fast =
      MeasureChannel(Frame(kFull, [](int i) { return Sine(i, 60, 5); }));
  const LinesCase cases[] = {
      {"square at 500mV/div",
       square,
       {kLevel500mV, kFortyMicroseconds, false},
       {"Vpp   1.60V Frq   500Hz", "Max   800mV Per  2.00ms", "Min  -800mV Avg     0mV"}},
      // 100 levels at 6.4 mV: what eight divisions of 200mV on the readout say.
      {"square at X2.5",
       square,
       {kLevel500mVAtX25, kFortyMicroseconds, false},
       {"Vpp   640mV Frq   500Hz", "Max   320mV Per  2.00ms", "Min  -320mV Avg     0mV"}},
      // The position moves the trace: the extremes and the mean count from the centre line.
      {"position off centre",
       square,
       {kLevel500mV, kFortyMicroseconds, true},
       {"Vpp   1.60V Frq   500Hz", "Max*  800mV Per  2.00ms", "Min* -800mV Avg*    0mV"}},
      // 127 and -128 levels: 2.032 V and -2.048 V at most a 10 mV digit; the signal goes beyond.
      // The bottom clips a level further out than the top, so the mean sits below 0.
      {"clipped",
       clipped,
       {kLevel500mV, kFortyMicroseconds, false},
       {"Vpp>  4.08V Frq   391Hz", "Max>  2.03V Per  2.56ms", "Min< -2.05V Avg?  -10mV"}},
      // 57 levels of 16 mV (912 mV) shows no digit finer than 10 mV.
      {"five samples a period",
       fast,
       {kLevel500mV, kFortyMicroseconds, false},
       {"Vpp   1.82V Frq~5.00kHz", "Max   910mV Per~  200us", "Min  -910mV Avg     0mV"}},
      {"empty",
       MeasureChannel(ChannelBuffer{}),
       {kLevel500mV, kFortyMicroseconds, true},
       {"Vpp      -- Frq      --", "Max      -- Per      --", "Min      -- Avg      --"}},
      {"no range, no time base",
       square,
       {0, 0, false},
       {"Vpp      -- Frq      --", "Max      -- Per      --", "Min      -- Avg      --"}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LinesOf(c.measurement, c.scale), c.lines);
  }
}

/// "571mV" as volts.
double VoltsOf(std::string_view text) {
  std::size_t used = 0;
  const double number = std::stod(std::string(text), &used);
  const char prefix = text[used];
  return prefix == 'm' ? number * 1e-3 : prefix == 'u' ? number * 1e-6 : number;
}

TEST(Measurements, DivisionsTimesTheReadoutsScaleAreWhatTheMeasurementsSay) {
  // Four divisions (125 levels) high, at every range and three gains: the V/div readout times
  // four equals Vpp within a level (the readout rounds to three digits).
  const ChannelBuffer fourDivisions = Frame(kFull, [](int i) { return (i / 25) % 2 ? 0 : 125; });
  const ChannelMeasurement m = MeasureChannel(fourDivisions);
  for (int range = 0; range < 8; ++range) {
    for (int gain : {0, 75, 150}) {
      SCOPED_TRACE(testing::Message() << "range " << range << ", gain " << gain);
      ScopePanel panel{};
      panel.Ch[0] = {range, false, gain, 150, 100, 200};
      ReadoutTexts readouts;
      MakeReadouts(panel, TriggerState::Triggered,
                   {"ttyUSB0", 57600, LineState::Receiving, OpenCause::Unknown, 0}, readouts);
      const double perDivision = VoltsOf(readouts.Ch1.View().substr(4));
      FixedText lines[kMeasurementLines];
      MeasurementLines(m, {VoltsPerLevel(panel.Ch[0]), 40e-6, false}, lines);
      const double vpp = VoltsOf(lines[0].View().substr(4, 7));
      EXPECT_NEAR(vpp, 4 * perDivision, VoltsPerLevel(panel.Ch[0])) << lines[0].View();
    }
  }
}

}  // namespace

namespace {

struct PulseCase {
  const char* name;
  std::function<double(int)> level;
  double rms;
  std::int32_t top, base;
  double width, duty, rise;  ///< width and rise in samples, 0 for none; duty in percent
  double tolerance;          ///< of the rms and the times, in levels and samples
};

class PulseMeasurementTest : public testing::TestWithParam<PulseCase> {};

TEST_P(PulseMeasurementTest, KnownShapesGiveTheirRmsTopBaseWidthDutyAndRise) {
  const PulseCase& c = GetParam();
  const ChannelBuffer frame = Frame(kFull, c.level);
  const PulseMeasurement m = MeasurePulses(DrawnSamples(frame));
  EXPECT_EQ(m.Count, kFull);
  EXPECT_NEAR(m.RmsLevel, c.rms, c.tolerance);
  EXPECT_NEAR(m.TopLevel, c.top, 1);
  EXPECT_NEAR(m.BaseLevel, c.base, 1);
  EXPECT_NEAR(m.PositiveWidthSamples, c.width, c.tolerance);
  EXPECT_NEAR(m.RiseSamples, c.rise, c.tolerance);
  const PulseValues v = PulseValuesOf(m, {0.016, 40e-6, false});
  EXPECT_NEAR(v.Amplitude, (c.top - c.base) * 0.016, 2 * 0.016);
  if (c.width > 0) {
    EXPECT_NEAR(v.Duty, c.duty, 1.0);
    EXPECT_NEAR(v.PositiveWidth, c.width * 40e-6, c.tolerance * 40e-6);
  } else {
    EXPECT_TRUE(std::isnan(v.Duty));
    EXPECT_TRUE(std::isnan(v.PositiveWidth));
  }
  EXPECT_EQ(std::isnan(v.RiseTime), c.rise == 0);
}

// A jump between two samples rises from 10 % to 90 % in 0.8 of a sample; a sine from
// -0.8 to +0.8 of its peak in 2 asin(0.8) / 2 pi of its period.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Shapes, PulseMeasurementTest, testing::Values(
    PulseCase{"Square", [](int i) { return (i / 20) % 2 ? -80 : 80; },
              80, 80, -80, 20, 50, 0.8, 0.01},
    PulseCase{"QuarterDutyPulse", [](int i) { return i % 40 < 10 ? 60 : -60; },
              60, 60, -60, 10, 25, 0.8, 0.01},
    PulseCase{"Sine", [](int i) { return Sine(i, 100, 50); },
              100 / std::numbers::sqrt2, 100, -100, 25, 50, 50 * 2 * std::asin(0.8) / (2 * std::numbers::pi), 0.6},
    PulseCase{"Dc", [](int) { return -37; },
              37, -37, -37, 0, 0, 0, 0.01}),
    [](const testing::TestParamInfo<PulseCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(Measurements, TheRmsOfWholePeriodsIsSteadyFromFrameToFrame) {
  // Over every slot, the part period at the ends of a sine on an offset sways the rms by levels.
  for (int phase = 0; phase < 60; ++phase) {
    SCOPED_TRACE(phase);
    const PulseMeasurement m = MeasurePulses(
        DrawnSamples(Frame(kFull, [&](int i) { return 40 + Sine(i + phase, 60, 60); })));
    EXPECT_NEAR(m.RmsLevel, std::sqrt(40.0 * 40 + 60.0 * 60 / 2), 0.5);
  }
}

TEST(Measurements, PulsesOfAnEmptyChannelOrNoScaleHaveNoValue) {
  const PulseValues none = PulseValuesOf(MeasurePulses(ChannelSamples{}), {0.016, 40e-6, false});
  EXPECT_TRUE(std::isnan(none.Rms));
  EXPECT_TRUE(std::isnan(none.Amplitude));
  const PulseMeasurement square =
      MeasurePulses(DrawnSamples(Frame(kFull, [](int i) { return (i / 20) % 2 ? -80 : 80; })));
  const PulseValues unscaled = PulseValuesOf(square, {0, 0, false});
  EXPECT_TRUE(std::isnan(unscaled.Rms));
  EXPECT_TRUE(std::isnan(unscaled.PositiveWidth));
  EXPECT_NEAR(unscaled.Duty, 50, 1) << "a ratio of times needs no time base";
}

}  // namespace
