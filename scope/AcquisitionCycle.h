// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arithmetic of the 20 ms acquisition cycle: measured elapsed time and the three countdowns.
// The main window owns the countdowns and calls these at every timer tick.

#include <cstdint>

#include "wire/TriggerModes.h"

namespace scope {

constexpr std::int32_t kNoSignalReloadMs = 300;  ///< no sample byte for this long: signal stopped
constexpr std::int32_t kSendPeriodMs = 100;      ///< a control frame goes out this often
constexpr std::int32_t kTrigLampReloadMs = 50;   ///< "Trg" stays lit this long after a frame start
constexpr int kTimerIntervalMs = 20;

/// Milliseconds since the previous tick, modulo 2^32 taken as signed; stores now in lastTick.
std::int32_t MeasureElapsed(std::uint32_t& lastTick, std::uint32_t now);
/// A running countdown loses elapsed and stops at 0; one at 0 stays there.
void RunDown(std::int32_t& countdownMs, std::int32_t elapsedMs);
/// The slow time bases ("100 mS" on, and no selection) redraw on every tick so that a frame that
/// takes long to arrive is seen growing.
bool RefreshesEveryTick(int timeBaseIndex);
/// The screen is cleared when no sample came for 300 ms, except in SINGLE mode or with Hold.
bool ClearsForNoSignal(std::int32_t noSignalMs, int trigModeIndex, bool holdTicked);

}  // namespace scope
