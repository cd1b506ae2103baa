// SPDX-License-Identifier: GPL-3.0-or-later
#include "LevelMap.h"

#include "FrontEnd.h"
#include "Protocol.h"

KaruChannelMap KaruMapFor(uint8_t range, uint8_t gain, uint8_t position, uint16_t dividerX100) {
  if (gain > KARU_GAIN_CODE_MAX) gain = KARU_GAIN_CODE_MAX;
  // Levels a count = (reference / 1024 x divider) / (range / 31.25); times 256 and times the gain
  // (100 + code) / 100 this is reference x divider x 5 x (100 + code) / (64 x range x 100).
  _Static_assert(KARU_ADC_COUNTS == 1024, "the factor 5 / 64 holds for a 10-bit converter");
  const uint64_t numerator = (uint64_t)KARU_ADC_REFERENCE_MV * dividerX100 * 5u * (100u + gain);
  const uint64_t denominator = 64u * (uint64_t)KaruRangeMillivolts(range & KARU_RANGE_MASK) * 100u;
  uint64_t scale = (numerator + denominator / 2) / denominator;
  if (scale > INT16_MAX) scale = INT16_MAX;
  KaruChannelMap map;
  map.ScaleQ8 = (int16_t)scale;
  map.Offset = (int16_t)position - KARU_POSITION_CENTRE_CODE;
  return map;
}
