// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/AcquisitionCycle.h"

#include "wire/ControlFrameLayout.h"
#include "wire/TimeBases.h"

namespace scope {

namespace {

constexpr std::int32_t kSlowMicrosecondsPerDivision = 100'000;  ///< "100 mS" and slower

/// The code of the first slow time base; the codes above it are slower.
constexpr int kFirstSlowTimeBase = [] {
  int code = 0;
  while (wire::kTimeBases[code].MicrosecondsPerDivision < kSlowMicrosecondsPerDivision) ++code;
  return code;
}();

}  // namespace

std::int32_t MeasureElapsed(std::uint32_t& lastTick, std::uint32_t now) {
  const auto elapsed = static_cast<std::int32_t>(now - lastTick);  // modulo 2^32 across the wrap
  lastTick = now;
  return elapsed;
}

void RunDown(std::int32_t& countdownMs, std::int32_t elapsedMs) {
  if (countdownMs == 0) return;
  // Only a reload starts a countdown again: a negative elapsed time (a gap of 2^31 ms or more
  // read as signed) must not wind it back up past its reload value.
  if (elapsedMs < 0) elapsedMs = 0;
  countdownMs = elapsedMs >= countdownMs ? 0 : countdownMs - elapsedMs;
}

bool RefreshesEveryTick(int timeBaseIndex) {
  // Taken as the frame carries it: no selection (-1) goes out as 15, slower than "  1  S".
  return wire::FieldCode(timeBaseIndex, wire::kTimeBaseMask) >= kFirstSlowTimeBase;
}

bool ClearsForNoSignal(std::int32_t noSignalMs, int trigModeIndex, bool holdTicked) {
  return noSignalMs == 0 && trigModeIndex != wire::kTriggerModeSingle && !holdTicked;
}

}  // namespace scope
