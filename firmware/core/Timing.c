// SPDX-License-Identifier: GPL-3.0-or-later
#include "Timing.h"

#include "Protocol.h"

uint16_t KaruUbrr(uint32_t cpuHz, uint32_t baud, int doubleSpeed) {
  const uint32_t clocksPerBit = doubleSpeed ? 8u : 16u;
  const uint32_t divisor = clocksPerBit * baud;
  // Half the divisor is added to round to the nearest, and 1 comes off because the UART divides by
  // UBRR + 1: 16 MHz at 57600 with double speed gives 35 - 1 = 34.
  return (uint16_t)((cpuHz + divisor / 2) / divisor - 1u);
}

int32_t KaruBaudErrorPpm(uint32_t cpuHz, uint32_t baud, int doubleSpeed, uint16_t ubrr) {
  const uint64_t clocksPerBit = doubleSpeed ? 8u : 16u;
  const uint64_t actualTimesDivisor = (uint64_t)cpuHz * 1000000u;
  const uint64_t divisor = clocksPerBit * ((uint64_t)ubrr + 1u) * baud;
  // Turned signed before the subtraction, so that a slow line comes out negative: UBRR 34 in that
  // case gives 992063 - 1000000 = -7937.
  return (int32_t)((int64_t)((actualTimesDivisor + divisor / 2) / divisor) - 1000000);
}

uint16_t KaruSampleIntervalUs(uint8_t timeBase) {
  const uint16_t wanted = KaruTimeBaseSampleMicroseconds(timeBase);
  return wanted < KARU_FASTEST_PAIR_US ? KARU_FASTEST_PAIR_US : wanted;
}

int KaruStreamsSamples(uint8_t timeBase) {
  const uint32_t sweepUs =
      (uint32_t)KaruTimeBaseSampleMicroseconds(timeBase) * KARU_SAMPLES_PER_SWEEP;
  // Strictly longer: time base 4 takes 400 us x 250 = 100000 us and does not stream, time base 5
  // does.
  return sweepUs > 100000u;
}

uint16_t KaruAutoTimeoutSamples(uint8_t timeBase) {
  const uint16_t interval = KaruSampleIntervalUs(timeBase);
  // Rounded up, so that the wait does not fall short of 100 ms: 40000 us gives 3.
  return (uint16_t)((100000u + interval - 1u) / interval);
}

int KaruTimer1For(uint32_t cpuHz, uint32_t intervalUs, KaruTimer1* timer) {
  // clang-format off
  static const uint16_t kPrescalers[] = {1, 8, 64, 256, 1024};  // CS1 = 1..5
  // clang-format on
  const uint64_t ticksTimesMillion = (uint64_t)cpuHz * intervalUs;
  for (uint8_t i = 0; i < sizeof kPrescalers / sizeof kPrescalers[0]; ++i) {
    const uint64_t perTick = (uint64_t)kPrescalers[i] * 1000000u;
    if (ticksTimesMillion % perTick != 0) continue;
    const uint64_t ticks = ticksTimesMillion / perTick;
    // At 16 MHz, 40000 us is 640000 ticks: prescaler 8 leaves 80000, too many for 16 bits, so 64
    // is taken with 10000.
    if (ticks < 2 || ticks > 65536u) continue;
    timer->ClockSelect = (uint8_t)(i + 1);
    timer->Compare = (uint16_t)(ticks - 1);  // CTC counts 0..OCR1A
    return 1;
  }
  return 0;
}
