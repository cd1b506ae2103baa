// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SignalGenerator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sim;

namespace {

using std::chrono::microseconds;

struct ShapePoint {
  WaveShape Shape;
  std::int64_t AtMicros;  ///< at 1 kHz, 1000 us is one period
  double Unit;            ///< value at amplitude 1, offset 0
};

class SignalShapes : public ::testing::TestWithParam<ShapePoint> {};

TEST_P(SignalShapes, FollowTheirUnitWaveScaledByAmplitudeAndOffset) {
  const ShapePoint p = GetParam();
  const SignalShape unit{p.Shape, 1000.0, 1.0, 0.0};
  EXPECT_NEAR(SignalVolts(unit, microseconds{p.AtMicros}, 0), p.Unit, 1e-9);
  const SignalShape scaled{p.Shape, 1000.0, 2.5, -0.5};
  EXPECT_NEAR(SignalVolts(scaled, microseconds{p.AtMicros}, 0), 2.5 * p.Unit - 0.5, 1e-9);
  // One period later the same value.
  EXPECT_NEAR(SignalVolts(unit, microseconds{p.AtMicros + 1000}, 0), p.Unit, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Points, SignalShapes,
    ::testing::Values(
        ShapePoint{WaveShape::Sine, 0, 0.0}, ShapePoint{WaveShape::Sine, 250, 1.0},
        ShapePoint{WaveShape::Sine, 750, -1.0}, ShapePoint{WaveShape::Square, 100, 1.0},
        ShapePoint{WaveShape::Square, 600, -1.0}, ShapePoint{WaveShape::Triangle, 0, 0.0},
        ShapePoint{WaveShape::Triangle, 125, 0.5}, ShapePoint{WaveShape::Triangle, 250, 1.0},
        ShapePoint{WaveShape::Triangle, 750, -1.0}, ShapePoint{WaveShape::Sawtooth, 0, -1.0},
        ShapePoint{WaveShape::Sawtooth, 500, 0.0}, ShapePoint{WaveShape::Sawtooth, 900, 0.8},
        ShapePoint{WaveShape::Dc, 0, 1.0}, ShapePoint{WaveShape::Dc, 12345, 1.0}));

TEST(SignalGenerator, NoiseStaysWithinItsAmplitudeIsCentredAndRepeatsForTheSameInstant) {
  const SignalShape noise{WaveShape::Noise, 0.0, 2.0, 1.0};
  double sum = 0;
  double lowest = 1e9, highest = -1e9;
  constexpr int kCount = 20000;
  for (int i = 0; i < kCount; ++i) {
    const double v = SignalVolts(noise, microseconds{i * 20}, 7);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    sum += v;
  }
  EXPECT_GE(lowest, -1.0);
  EXPECT_LT(highest, 3.0);
  EXPECT_LT(lowest, -0.9);  // it does spread over the whole range
  EXPECT_GT(highest, 2.9);
  EXPECT_NEAR(sum / kCount, 1.0, 0.05);
  EXPECT_EQ(SignalVolts(noise, microseconds{4242}, 7), SignalVolts(noise, microseconds{4242}, 7));
  EXPECT_NE(SignalVolts(noise, microseconds{4242}, 0), SignalVolts(noise, microseconds{4242}, 1));
}

TEST(SignalGenerator, MeanIsTheOffsetAndForDcTheWholeValue) {
  EXPECT_DOUBLE_EQ(SignalMeanVolts({WaveShape::Sine, 50.0, 3.0, 0.25}), 0.25);
  EXPECT_DOUBLE_EQ(SignalMeanVolts({WaveShape::Square, 50.0, 3.0, -1.0}), -1.0);
  EXPECT_DOUBLE_EQ(SignalMeanVolts({WaveShape::Dc, 0.0, 1.5, 0.5}), 2.0);
}

TEST(SignalGenerator, ZeroFrequencyHoldsPhaseZero) {
  EXPECT_DOUBLE_EQ(SignalVolts({WaveShape::Sine, 0.0, 1.0, 0.3}, microseconds{123456}, 0), 0.3);
}

TEST(SignalGenerator, ShapeNamesRoundTripAndUnknownNamesAreRefused) {
  for (WaveShape shape : {WaveShape::Sine, WaveShape::Square, WaveShape::Triangle,
                          WaveShape::Sawtooth, WaveShape::Dc, WaveShape::Noise}) {
    EXPECT_EQ(WaveShapeFromName(WaveShapeName(shape)), shape);
  }
  EXPECT_FALSE(WaveShapeFromName("Sine"));
  EXPECT_FALSE(WaveShapeFromName(""));
}

}  // namespace
