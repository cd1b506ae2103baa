#include "scope/AcquisitionCycle.h"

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
  // Indexes 7..10 are "100 mS" to "  1  S"; no selection (-1) has low bits 15.
  return (timeBaseIndex & 0x0F) > 6;
}

bool ClearsForNoSignal(std::int32_t noSignalMs, int trigModeIndex, bool holdTicked) {
  return noSignalMs == 0 && trigModeIndex != kTrigModeSingle && !holdTicked;
}
