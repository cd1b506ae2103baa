#include "scope/AcquisitionCycle.h"

std::int32_t MeasureElapsed(std::uint32_t& lastTick, std::uint32_t now) {
  const auto elapsed = static_cast<std::int32_t>(now - lastTick);  // modulo 2^32 across the wrap
  lastTick = now;
  return elapsed;
}

void RunDown(std::int32_t& countdownMs, std::int32_t elapsedMs) {
  if (countdownMs == 0) return;
  // 64-bit so that a negative elapsed time (clock oddities) cannot overflow.
  const std::int64_t left = static_cast<std::int64_t>(countdownMs) - elapsedMs;
  countdownMs = left < 0 ? 0 : static_cast<std::int32_t>(left > INT32_MAX ? INT32_MAX : left);
}

bool RefreshesEveryTick(int timeBaseIndex) {
  // Indexes 7..10 are "100 mS" to "  1  S"; no selection (-1) has low bits 15.
  return (timeBaseIndex & 0x0F) > 6;
}

bool ClearsForNoSignal(std::int32_t noSignalMs, int trigModeIndex, bool holdTicked) {
  return noSignalMs == 0 && trigModeIndex != kTrigModeSingle && !holdTicked;
}
