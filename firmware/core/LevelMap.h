// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KARU_FIRMWARE_LEVEL_MAP_H
#define KARU_FIRMWARE_LEVEL_MAP_H
// A converter reading to the screen level KARU draws: the front end's divider and the range set
// the volts a level stands for, and the gain and the position are applied in numbers, because
// the board has no amplifier and no offset stage.

#include <stdint.h>

#include "FrontEnd.h"
#include "Protocol.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Levels per converter count times 256, and the position's offset in levels; made once when a
/// control frame changes them, so that a sample costs one 16 x 16 bit multiply.
typedef struct KaruChannelMap {
  int16_t ScaleQ8;
  int16_t Offset;
} KaruChannelMap;

/// The map for a range code, a gain code (0..150, X1..X2.5), a position code (100 centred) and
/// the front end's divider (input volts per pin volt, times 100).
KaruChannelMap KaruMapFor(uint8_t range, uint8_t gain, uint8_t position, uint16_t dividerX100);

/// The screen level of a converter reading (0..1023, 512 for 0 V), clipped to what a sample byte
/// carries (-127..+126). Inline: it runs twice for every pair of samples.
static inline int16_t KaruLevelOf(const KaruChannelMap* map, uint16_t adc) {
  const int16_t counts = (int16_t)(adc - KARU_ADC_MID);
  // Rounded to the nearest level; >> of a negative number is arithmetic in GCC and avr-gcc.
  const int32_t level = (((int32_t)counts * map->ScaleQ8 + 128) >> 8) + map->Offset;
  if (level < KARU_LOWEST_SAMPLE_LEVEL) return KARU_LOWEST_SAMPLE_LEVEL;
  if (level > KARU_HIGHEST_SAMPLE_LEVEL) return KARU_HIGHEST_SAMPLE_LEVEL;
  return (int16_t)level;
}

/// The byte a level goes out as: level + 128, never 0x00 or 0xFF for a clipped level.
static inline uint8_t KaruSampleByte(int16_t level) {
  return (uint8_t)(level + 128);
}

#ifdef __cplusplus
}
#endif

#endif
