// SPDX-License-Identifier: GPL-3.0-or-later
#include "Protocol.h"

uint16_t KaruRangeMillivolts(uint8_t range) {
  // clang-format off
  static const uint16_t kMillivolts[KARU_RANGES] = {
      // 20mV  50mV  100mV  200mV  500mV   1V    2V    5V
           20,   50,   100,   200,   500, 1000, 2000, 5000,
  };
  // clang-format on
  return kMillivolts[range & KARU_RANGE_MASK];
}

uint16_t KaruTimeBaseSampleMicroseconds(uint8_t timeBase) {
  // A sweep is ten divisions of 25 samples: a twenty-fifth of the time a division.
  // clang-format off
  static const uint16_t kMicroseconds[KARU_TIME_BASES] = {
      // 500us 1ms 2ms  5ms  10ms  20ms  50ms  100ms  200ms  500ms    1s
             20,  40, 80, 200,  400,  800, 2000,  4000,  8000, 20000, 40000,
  };
  // clang-format on
  return kMicroseconds[timeBase > KARU_SLOWEST_TIME_BASE ? KARU_SLOWEST_TIME_BASE : timeBase];
}
