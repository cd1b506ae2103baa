// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The analogue input of one channel and its converter: volts in, screen level out, and the byte
// that carries the level on the line.

#include <cstdint>

#include "sim/DeviceSettings.h"

namespace sim {

/// Level on the screen's scale (+125 top, 0 centre, -125 bottom) of an input voltage, with
/// coupling, range, gain and position applied; neither rounded nor clipped.
double ScreenLevel(double volts, double meanVolts, const ChannelSettings& channel);

/// The level plus 128, rounded and kept within 0x01..0xFE, so that a sample can never be
/// mistaken for a frame start (0xFF) or a frame end (0x00).
std::uint8_t SampleByte(double level);

}  // namespace sim
