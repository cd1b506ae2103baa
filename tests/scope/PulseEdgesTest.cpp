// SPDX-License-Identifier: GPL-3.0-or-later
// The negative width, the fall time and the edges too fast for the samples, and the "More
// Measurements" lines that show them with the rms, amplitude, widths, rise and duty.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "scope/Measurements.h"

using namespace scope;

namespace {

constexpr int kSamples = 249;
constexpr double kVoltsPerLevel = 0.016;
constexpr double kSecondsPerSample = 40e-6;

struct Frame {
  std::int32_t Levels[kSamples];
  ChannelSamples Samples() const { return {Levels, kSamples}; }
};

template <typename Shape>
Frame FrameOf(Shape shape) {
  Frame frame{};
  for (int i = 0; i < kSamples; ++i)
    frame.Levels[i] = static_cast<std::int32_t>(std::lround(shape(i)));
  return frame;
}

/// A trapezoid of period 60: 20 samples high, a 10-sample fall, 20 low, a 10-sample rise.
double Trapezoid(int i) {
  const int p = i % 60;
  if (p < 20) return 90;
  if (p < 30) return 90 - 18.0 * (p - 20);
  if (p < 50) return -90;
  return -90 + 18.0 * (p - 50);
}

struct EdgeCase {
  const char* Name;
  Frame Levels;
  double NegativeWidth, Fall;  ///< samples, 0 for none
  bool Fast;                   ///< both edges under two samples
  double Tolerance;            ///< samples
};

TEST(PulseEdges, KnownShapesGiveTheirNegativeWidthFallAndFastEdges) {
  const double sineEdge = 50 * 2 * std::asin(0.8) / (2 * std::numbers::pi);
  const EdgeCase cases[] = {
      {"square", FrameOf([](int i) { return (i / 20) % 2 ? -80 : 80; }), 20, 0.8, true, 0.01},
      {"quarter duty", FrameOf([](int i) { return i % 40 < 10 ? 60 : -60; }), 30, 0.8, true, 0.01},
      {"sine", FrameOf([](int i) { return 100 * std::sin(2 * std::numbers::pi * i / 50); }), 25,
       sineEdge, false, 0.6},
      {"trapezoid", FrameOf(Trapezoid), 30, 8, false, 0.3},
      {"dc", FrameOf([](int) { return -37; }), 0, 0, false, 0.01},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const PulseMeasurement m = MeasurePulses(c.Levels.Samples());
    EXPECT_NEAR(m.NegativeWidthSamples, c.NegativeWidth, c.Tolerance);
    EXPECT_NEAR(m.FallSamples, c.Fall, c.Tolerance);
    const PulseValues v = PulseValuesOf(m, {kVoltsPerLevel, kSecondsPerSample, false});
    EXPECT_EQ(std::isnan(v.FallTime), c.Fall == 0);
    EXPECT_EQ(std::isnan(v.NegativeWidth), c.NegativeWidth == 0);
    if (c.Fall > 0) {
      EXPECT_NEAR(v.FallTime, c.Fall * kSecondsPerSample, c.Tolerance * kSecondsPerSample);
    }
    EXPECT_EQ(v.FastFall, c.Fast);
    EXPECT_EQ(v.FastRise, c.Fast);
  }
}

TEST(PulseEdges, TheWidthsOfAPulseAddUpToItsPeriod) {
  // A 13-sample pulse every 50: however the pulse sits, + and - widths make the period.
  for (int phase = 0; phase < 50; phase += 7) {
    SCOPED_TRACE(phase);
    const Frame frame = FrameOf([&](int i) { return (i + phase) % 50 < 13 ? 70 : -70; });
    const PulseMeasurement m = MeasurePulses(frame.Samples());
    EXPECT_NEAR(m.PositiveWidthSamples, 13, 0.01);
    EXPECT_NEAR(m.NegativeWidthSamples + m.PositiveWidthSamples, m.PeriodSamples, 0.01);
  }
}

std::vector<std::string> LinesOf(const Frame& frame, const MeasurementScale& scale) {
  FixedText lines[kPulseMeasurementLines];
  PulseMeasurementLines(MeasurePulses(frame.Samples()), MeasureChannel(frame.Samples()), scale,
                        lines);
  std::vector<std::string> texts;
  for (const FixedText& line : lines) texts.emplace_back(line.View());
  return texts;
}

TEST(PulseEdges, TheMoreMeasurementsLinesShowEveryValueWithItsMarks) {
  const Frame square = FrameOf([](int i) { return (i / 20) % 2 ? -80 : 80; });
  EXPECT_EQ(LinesOf(square, {kVoltsPerLevel, kSecondsPerSample, false}),
            (std::vector<std::string>{"Rms   1.28V Amp   2.56V", "+Wd   800us -Wd   800us",
                                      "Ris< 32.0us Fal< 32.0us", "Dty   50.0%            "}));
  // Off the centre line, the rms counts from it; clipped, it and the amplitude are unsure.
  const Frame clipped = FrameOf([](int i) { return (i / 20) % 2 ? -125 : 125; });
  const std::vector<std::string> marked =
      LinesOf(clipped, {kVoltsPerLevel, kSecondsPerSample, true});
  EXPECT_EQ(marked[0], "Rms?  2.00V Amp>  4.00V");
  const Frame trapezoid = FrameOf(Trapezoid);
  EXPECT_EQ(LinesOf(trapezoid, {kVoltsPerLevel, kSecondsPerSample, true})[2],
            "Ris   320us Fal   320us");
  EXPECT_EQ(LinesOf(trapezoid, {kVoltsPerLevel, kSecondsPerSample, true})[0].substr(0, 4), "Rms*");
  const Frame dc = FrameOf([](int) { return 10; });
  EXPECT_EQ(LinesOf(dc, {0, 0, false}),
            (std::vector<std::string>{"Rms      -- Amp      --", "+Wd      -- -Wd      --",
                                      "Ris      -- Fal      --", "Dty      --            "}));
}

}  // namespace
