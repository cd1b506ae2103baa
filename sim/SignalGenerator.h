// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test signals on the device's two inputs, as functions of time.

#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/SimTime.h"

namespace sim {

enum class WaveShape { Sine, Square, Triangle, Sawtooth, Dc, Noise };

/// The shape of one test signal: its wave, how fast, how large and where it sits.
struct SignalShape {
  WaveShape Shape;
  double FrequencyHz;  ///< not used by dc and noise
  double AmplitudeV;   ///< peak; dc is a constant of this many volts
  double OffsetV;      ///< added to every shape
  double NoiseV = 0;   ///< gaussian noise of this many volts rms added to the shape; 0: none
};

std::optional<WaveShape> WaveShapeFromName(std::string_view name);
std::string_view WaveShapeName(WaveShape shape);

/// The input voltage at time t. Noise is a fixed function of t and the seed, so the trigger
/// search and the frame that it starts see the same values.
double SignalVolts(const SignalShape& signal, SimTime t, std::uint64_t noiseSeed);

/// The DC part of the signal, which AC coupling removes.
double SignalMeanVolts(const SignalShape& signal);

}  // namespace sim
