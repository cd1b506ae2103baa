// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/InputFrontEnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sim;

namespace {

constexpr ChannelSettings kOneVoltCentred{5, false, 100, 0};

TEST(InputFrontEnd, OneDivisionIsAnEighthOfTheScreensLevels) {
  EXPECT_DOUBLE_EQ(ScreenLevel(1.0, 0.0, kOneVoltCentred), 31.25);
  EXPECT_DOUBLE_EQ(ScreenLevel(-4.0, 0.0, kOneVoltCentred), -125.0);  // bottom line
  EXPECT_DOUBLE_EQ(ScreenLevel(0.020, 0.0, {0, false, 100, 0}), 31.25);
  EXPECT_DOUBLE_EQ(ScreenLevel(10.0, 0.0, {7, false, 100, 0}), 62.5);
}

TEST(InputFrontEnd, AcCouplingRemovesTheMeanOnly) {
  ChannelSettings ac = kOneVoltCentred;
  ac.AcCoupled = true;
  EXPECT_DOUBLE_EQ(ScreenLevel(2.5, 2.0, ac), 15.625);
  EXPECT_DOUBLE_EQ(ScreenLevel(2.5, 2.0, kOneVoltCentred), 78.125);
}

TEST(InputFrontEnd, PositionShiftsAndGainStretches) {
  ChannelSettings top = kOneVoltCentred;
  top.Position = 200;
  EXPECT_DOUBLE_EQ(ScreenLevel(0.0, 0.0, top), 100.0);
  ChannelSettings bottom = kOneVoltCentred;
  bottom.Position = 0;
  EXPECT_DOUBLE_EQ(ScreenLevel(1.0, 0.0, bottom), 31.25 - 100.0);
  ChannelSettings gain = kOneVoltCentred;
  gain.GainCode = 150;
  EXPECT_DOUBLE_EQ(ScreenLevel(1.0, 0.0, gain), 78.125);
  gain.Position = 110;
  EXPECT_DOUBLE_EQ(ScreenLevel(-1.0, 0.0, gain),
                   -68.125);  // gain acts on the signal, not the shift
}

struct LevelByte {
  double Level;
  int Byte;
};

class SampleBytes : public ::testing::TestWithParam<LevelByte> {};

TEST_P(SampleBytes, AreTheLevelPlus128RoundedAndClipped) {
  EXPECT_EQ(SampleByte(GetParam().Level), GetParam().Byte) << "level " << GetParam().Level;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SampleBytes,
    ::testing::Values(LevelByte{0.0, 0x80}, LevelByte{0.4, 0x80}, LevelByte{0.6, 0x81},
                      LevelByte{-0.6, 0x7F}, LevelByte{125.0, 0xFD}, LevelByte{126.0, 0xFE},
                      LevelByte{126.6, 0xFE}, LevelByte{127.0, 0xFE}, LevelByte{1e12, 0xFE},
                      LevelByte{std::numeric_limits<double>::infinity(), 0xFE},
                      LevelByte{-127.0, 0x01}, LevelByte{-127.4, 0x01}, LevelByte{-128.0, 0x01},
                      LevelByte{-1e12, 0x01},
                      LevelByte{-std::numeric_limits<double>::infinity(), 0x01},
                      LevelByte{std::numeric_limits<double>::quiet_NaN(), 0x01}));

}  // namespace
