// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KARU_FIRMWARE_PROTOCOL_H
#define KARU_FIRMWARE_PROTOCOL_H
// The line's facts as the device needs them, in C for avr-gcc: the values of wire/ (the C++
// tables KARU reads), which tests/firmware checks them against.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KARU_LINE_BAUD 57600UL

//  byte  content
//  0     0xFF start
//  1     1 0 r2 r2 r2 r1 r1 r1    ranges (20mV=0 .. 5V=7)
//  2     1 0 0 0 0 0 ac2 ac1      AC coupling
//  3     1 0 0 0 t t t t          time base (500uS=0 .. 1S=10)
//  4     1 src slope 0 res m m m  trigger; res is the one-shot reset request
//  5     trigger level 5..250
//  6..9  CH1 pos, CH2 pos, CH1 gain, CH2 gain
//  10    0x00 end
#define KARU_CONTROL_FRAME_BYTES 11
#define KARU_RANGE_BYTE 1
#define KARU_COUPLING_BYTE 2
#define KARU_TIME_BASE_BYTE 3
#define KARU_TRIGGER_BYTE 4
#define KARU_TRIGGER_LEVEL_BYTE 5
#define KARU_POSITION_BYTE 6 /* CH1; CH2 follows */
#define KARU_GAIN_BYTE 8     /* CH1; CH2 follows */
#define KARU_END_BYTE 10

#define KARU_START_CODE 0xFF
#define KARU_END_CODE 0x00
#define KARU_MARK_BIT 0x80 /* set in bytes 1..4 */

#define KARU_RANGE_MASK 0x07
#define KARU_RANGE_SHIFT_CH2 3
#define KARU_AC_BIT_CH1 0x01
#define KARU_AC_BIT_CH2 0x02
#define KARU_TIME_BASE_MASK 0x0F
#define KARU_TRIGGER_SOURCE_BIT 0x40 /* set: CH2 */
#define KARU_TRIGGER_SLOPE_BIT 0x20  /* set: falling */
#define KARU_TRIGGER_RESET_BIT 0x08  /* set: re-arm SINGLE, in one frame only */
#define KARU_TRIGGER_MODE_MASK 0x07

#define KARU_MODE_AUTO 0
#define KARU_MODE_NORM 1
#define KARU_MODE_SINGLE 2

#define KARU_RANGES 8
#define KARU_TIME_BASES 11
#define KARU_SLOWEST_TIME_BASE (KARU_TIME_BASES - 1)
#define KARU_TRIGGER_LEVEL_CENTRE_CODE 125 /* the screen's centre line */
#define KARU_POSITION_CENTRE_CODE 100      /* adds code - 100 levels */
#define KARU_GAIN_CODE_MAX 150             /* X2.5; code 0 is X1 */

#define KARU_SAMPLES_PER_SWEEP 250 /* of each channel */
#define KARU_FRAME_BYTES (2 + 2 * KARU_SAMPLES_PER_SWEEP)
#define KARU_LEVELS_PER_DIVISION_X100 3125
#define KARU_LOWEST_SAMPLE_LEVEL (-127) /* byte 0x01 */
#define KARU_HIGHEST_SAMPLE_LEVEL 126   /* byte 0xFE */
#define KARU_SAMPLE_ZERO_BYTE 128       /* byte = level + 128 */

/// Millivolts per division of each range code.
uint16_t KaruRangeMillivolts(uint8_t range);
/// Microseconds between two samples of one channel at a time base code (above 10: the slowest).
uint16_t KaruTimeBaseSampleMicroseconds(uint8_t timeBase);

#ifdef __cplusplus
}
#endif

#endif
