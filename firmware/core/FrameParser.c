// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameParser.h"

// Gathers control frames byte by byte and turns each complete one into settings. KaruParserTake
// keeps the bytes in the parser, where Count is both the number held and the next index, and calls
// Decode only when the end code stands in its place; until then the caller's settings stay
// untouched. KaruParserInit must come before the first byte.
void KaruDefaultSettings(KaruSettings* s) {
  for (int ch = 0; ch < 2; ++ch) {
    s->Range[ch] = 5;
    s->Ac[ch] = 0;
    s->Position[ch] = KARU_POSITION_CENTRE_CODE;
    s->Gain[ch] = 0;
  }
  s->TimeBase = 1;
  s->TriggerSource = 0;
  s->TriggerFalling = 0;
  s->TriggerMode = KARU_MODE_AUTO;
  s->TriggerReset = 0;
  s->TriggerLevelCode = KARU_TRIGGER_LEVEL_CENTRE_CODE;
}

void KaruParserInit(KaruFrameParser* parser) {
  parser->Count = 0;
}

static void Decode(const uint8_t* b, KaruSettings* s) {
  s->Range[0] = b[KARU_RANGE_BYTE] & KARU_RANGE_MASK;
  s->Range[1] = (b[KARU_RANGE_BYTE] >> KARU_RANGE_SHIFT_CH2) & KARU_RANGE_MASK;
  s->Ac[0] = (b[KARU_COUPLING_BYTE] & KARU_AC_BIT_CH1) ? 1 : 0;
  s->Ac[1] = (b[KARU_COUPLING_BYTE] & KARU_AC_BIT_CH2) ? 1 : 0;
  const uint8_t timeBase = b[KARU_TIME_BASE_BYTE] & KARU_TIME_BASE_MASK;
  s->TimeBase = timeBase > KARU_SLOWEST_TIME_BASE ? KARU_SLOWEST_TIME_BASE : timeBase;
  const uint8_t trigger = b[KARU_TRIGGER_BYTE];
  s->TriggerSource = (trigger & KARU_TRIGGER_SOURCE_BIT) ? 1 : 0;
  s->TriggerFalling = (trigger & KARU_TRIGGER_SLOPE_BIT) ? 1 : 0;
  s->TriggerReset = (trigger & KARU_TRIGGER_RESET_BIT) ? 1 : 0;
  const uint8_t mode = trigger & KARU_TRIGGER_MODE_MASK;
  // An unknown mode becomes AUTO, not the nearest valid code as with time base and gain: SINGLE
  // would stop after one sweep.
  s->TriggerMode = mode > KARU_MODE_SINGLE ? KARU_MODE_AUTO : mode;
  s->TriggerLevelCode = b[KARU_TRIGGER_LEVEL_BYTE];
  for (int ch = 0; ch < 2; ++ch) {
    s->Position[ch] = b[KARU_POSITION_BYTE + ch];
    const uint8_t gain = b[KARU_GAIN_BYTE + ch];
    s->Gain[ch] = gain > KARU_GAIN_CODE_MAX ? KARU_GAIN_CODE_MAX : gain;
  }
}

int KaruParserTake(KaruFrameParser* parser, uint8_t byte, KaruSettings* settings) {
  // A start code begins a new frame even in the middle of another, so the parser regains step
  // after lost bytes.
  if (byte == KARU_START_CODE) {
    parser->Bytes[0] = byte;
    parser->Count = 1;
    return 0;
  }
  if (parser->Count == 0) return 0;
  const uint8_t at = parser->Count;
  // Bit 7 marks bytes 1..4, so a frame damaged by noise is rarely taken.
  if (at <= KARU_TRIGGER_BYTE && !(byte & KARU_MARK_BIT)) {
    parser->Count = 0;
    return 0;
  }
  parser->Bytes[at] = byte;
  if (at < KARU_END_BYTE) {
    parser->Count = at + 1;
    return 0;
  }
  // Cleared before the end code is checked: good or bad, the next frame needs its own start code.
  parser->Count = 0;
  if (byte != KARU_END_CODE) return 0;
  Decode(parser->Bytes, settings);
  return 1;
}
