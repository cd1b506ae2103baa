// SPDX-License-Identifier: GPL-3.0-or-later
// The chip's level map against the volts KARU reads: a converter reading, through the documented
// divider, a range, a gain and a position, must land within a level of what KARU's scales say.

#include <gtest/gtest.h>

#include <cmath>

#include "firmware/core/LevelMap.h"
#include "wire/GainLaw.h"
#include "wire/Ranges.h"

namespace {

/// Volts at the board's input that a converter reading stands for.
double InputVolts(int adc) {
  const double pinVolts = adc * (KARU_ADC_REFERENCE_MV / 1000.0) / KARU_ADC_COUNTS;
  return (pinVolts - KARU_ADC_REFERENCE_MV / 2000.0) * KARU_DIVIDER_X100 / 100.0;
}

/// The level KARU's screen puts those volts at, from wire/'s own tables.
double ExpectedLevel(int adc, int range, int gain, int position) {
  const double voltsPerDivision = wire::kRanges[range].MillivoltsPerDivision / 1000.0;
  return InputVolts(adc) / voltsPerDivision * wire::kLevelsPerDivision *
             wire::GainFactor(gain, wire::kGainCodeMax) +
         (position - 100);
}

struct MapCase {
  const char* what;
  int range, gain, position;
};

class FirmwareLevelMapTest : public testing::TestWithParam<MapCase> {};

TEST_P(FirmwareLevelMapTest, EveryReadingLandsWithinALevelOfKarusScale) {
  const MapCase& c = GetParam();
  const KaruChannelMap map = KaruMapFor(c.range, c.gain, c.position, KARU_DIVIDER_X100);
  for (int adc = 0; adc < KARU_ADC_COUNTS; ++adc) {
    const double expected = ExpectedLevel(adc, c.range, c.gain, c.position);
    // Half a level of rounding, and the scale's own rounding to 1/256 of a level a count.
    const double tolerance = 0.5 + std::abs(adc - KARU_ADC_MID) * 0.5 / 256.0 + 1e-9;
    const int level = KaruLevelOf(&map, static_cast<std::uint16_t>(adc));
    if (expected >= KARU_HIGHEST_SAMPLE_LEVEL + 0.5) {
      ASSERT_EQ(level, KARU_HIGHEST_SAMPLE_LEVEL) << "adc " << adc;
    } else if (expected <= KARU_LOWEST_SAMPLE_LEVEL - 0.5) {
      ASSERT_EQ(level, KARU_LOWEST_SAMPLE_LEVEL) << "adc " << adc;
    } else {
      ASSERT_NEAR(level, expected, tolerance) << "adc " << adc;
    }
    const std::uint8_t byte = KaruSampleByte(static_cast<std::int16_t>(level));
    ASSERT_NE(byte, 0x00);
    ASSERT_NE(byte, 0xFF);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ranges, FirmwareLevelMapTest, testing::Values(
    MapCase{"20 mV a division, more levels than counts",  0,   0, 100},
    MapCase{"500 mV",                                      4,   0, 100},
    MapCase{"1 V, the default",                            5,   0, 100},
    MapCase{"1 V at X2.5",                                 5, 150, 100},
    MapCase{"2 V at X1.75 moved up",                       6,  75, 180},
    MapCase{"5 V moved to the bottom",                     7,   0,   0},
    MapCase{"5 V at the top",                              7,  30, 200}));
// clang-format on

TEST(FirmwareLevelMapTest, ZeroVoltsIsTheCentreLineAndOneVoltAtOneVoltADivisionIsOneDivision) {
  const KaruChannelMap map = KaruMapFor(5, 0, 100, KARU_DIVIDER_X100);
  EXPECT_EQ(KaruLevelOf(&map, KARU_ADC_MID), 0);
  // 1 V at the input: 0.25 V at the pin, 51.2 counts; a division is 31.25 levels.
  EXPECT_EQ(KaruLevelOf(&map, KARU_ADC_MID + 51), 31);
  EXPECT_EQ(KaruLevelOf(&map, KARU_ADC_MID - 51), -31);
}

TEST(FirmwareLevelMapTest, AGainCodeBeyondTheSliderCountsAsX2Point5) {
  const KaruChannelMap top = KaruMapFor(5, 150, 100, KARU_DIVIDER_X100);
  const KaruChannelMap beyond = KaruMapFor(5, 255, 100, KARU_DIVIDER_X100);
  EXPECT_EQ(top.ScaleQ8, beyond.ScaleQ8);
}

}  // namespace
