// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the device does with the last good control frame: the fields decoded, and the physical
// quantities (volts per division, sample interval, gain) they stand for.

#include <array>
#include <cstdint>

#include "sim/SimTime.h"
#include "wire/ControlFrameLayout.h"
#include "wire/Ranges.h"
#include "wire/TimeBases.h"

namespace sim {

enum class TriggerMode { Auto, Normal, Single };

struct ChannelSettings {
  int RangeCode;   ///< 0 = 20 mV .. 7 = 5 V per division
  bool AcCoupled;  ///< the DC part of the input is removed
  int Position;    ///< as sent, 0..200; 100 is centred, 200 is the top of the slider
  int GainCode;    ///< as sent, 0 = x1 .. 150 = x2.5
};

struct DeviceSettings {
  std::array<ChannelSettings, 2> Channel;
  int TimeBaseCode;      ///< 0 = 500 us .. 10 = 1 s per division; 11..15 as sent
  int TriggerSource;     ///< 0 = CH1, 1 = CH2
  bool TriggerFalling;   ///< slope bit: 0 rising, 1 falling
  bool ResetRequest;     ///< re-arm SINGLE
  int TriggerModeCode;   ///< 0 AUTO, 1 NORM, 2 SINGLE; 3..7 as sent
  int TriggerLevelCode;  ///< 5 at the slider's top ("+") .. 250 at its bottom ("-")
};

/// What the device runs with until the first control frame arrives.
constexpr DeviceSettings kPowerOnSettings{
    {{{5, false, 100, 0}, {5, false, 100, 0}}}, 1, 0, false, false, 0, 125};

constexpr double kLevelsPerDivision = wire::kLevelsPerDivision;
constexpr int kSamplesPerSweep = wire::kSamplesPerSweep;  ///< samples per channel, 10 divisions
constexpr int kCentrePosition = 100;

/// Reads the fields of a frame; the caller has checked that it is well formed.
DeviceSettings DecodeControlFrame(const wire::ControlFrame& frame);

double VoltsPerDivision(int rangeCode);
/// Time between two samples of one channel: a tenth of the sweep's 250 samples per 10 divisions.
/// Codes above 10 (no time base chosen on the panel) run at the slowest time base.
SimTime SampleInterval(int timeBaseCode);
/// Codes without a mode of their own free-run like AUTO.
TriggerMode TriggerModeOf(int code);
/// x1 at code 0, x2.5 at code 150, linear between; codes above 150 count as 150.
double GainFactor(int gainCode);
/// Screen level (+125 top, -125 bottom) that a trigger level code stands for.
double TriggerLevel(int levelCode);

const char* RangeName(int rangeCode);
const char* TimeBaseName(int timeBaseCode);
const char* TriggerModeName(int code);

}  // namespace sim
