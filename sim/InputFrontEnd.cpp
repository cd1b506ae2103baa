// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/InputFrontEnd.h"

#include <cmath>

namespace sim {

namespace {
constexpr double kLowestLevel = -127.0;  // byte 0x01
constexpr double kHighestLevel = 126.0;  // byte 0xFE
constexpr int kLevelBias = 128;
}  // namespace

double ScreenLevel(double volts, double meanVolts, const ChannelSettings& channel) {
  const double input = channel.AcCoupled ? volts - meanVolts : volts;
  const double divisions =
      input * GainFactor(channel.GainCode) / VoltsPerDivision(channel.RangeCode);
  return divisions * kLevelsPerDivision + (channel.Position - kCentrePosition);
}

std::uint8_t SampleByte(double level) {
  // Written so that NaN, which no comparison holds for, ends at the bottom as well.
  if (!(level > kLowestLevel)) level = kLowestLevel;
  if (level > kHighestLevel) level = kHighestLevel;
  return static_cast<std::uint8_t>(std::lround(level) + kLevelBias);
}

}  // namespace sim
