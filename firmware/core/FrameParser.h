// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KARU_FIRMWARE_FRAME_PARSER_H
#define KARU_FIRMWARE_FRAME_PARSER_H
// The control frames in the bytes KARU sends, one byte at a time, and what a frame sets.

#include <stdint.h>

#include "Protocol.h"

#ifdef __cplusplus
extern "C" {
#endif

/// A control frame decoded, each field in its own range: a time base above 10 is the slowest, a
/// mode above 2 is AUTO, a gain above 150 is X2.5.
typedef struct KaruSettings {
  uint8_t Range[2];          ///< 0 (20 mV) .. 7 (5 V) a division
  uint8_t Ac[2];             ///< 1: AC coupled
  uint8_t TimeBase;          ///< 0 (500 us) .. 10 (1 s) a division
  uint8_t TriggerSource;     ///< 0 CH1, 1 CH2
  uint8_t TriggerFalling;    ///< 1: falling slope
  uint8_t TriggerMode;       ///< KARU_MODE_AUTO, _NORM, _SINGLE
  uint8_t TriggerReset;      ///< 1: this frame asks to re-arm SINGLE
  uint8_t TriggerLevelCode;  ///< the screen level 125 - code
  uint8_t Position[2];       ///< adds code - 100 levels
  uint8_t Gain[2];           ///< X(1 + code / 100)
} KaruSettings;

/// What the device runs with until the first frame comes: 1 V, DC, centred, X1, 1 ms, CH1
/// rising AUTO, level 125.
void KaruDefaultSettings(KaruSettings* settings);

typedef struct KaruFrameParser {
  uint8_t Bytes[KARU_CONTROL_FRAME_BYTES];
  uint8_t Count;  ///< bytes of the frame so far; 0 while waiting for 0xFF
} KaruFrameParser;

void KaruParserInit(KaruFrameParser* parser);
/// Takes the next byte from the line; returns 1 and fills `settings` when the byte ends a
/// well-formed frame, else 0 and leaves `settings` as it was. A 0xFF always starts a new frame.
int KaruParserTake(KaruFrameParser* parser, uint8_t byte, KaruSettings* settings);

#ifdef __cplusplus
}
#endif

#endif
