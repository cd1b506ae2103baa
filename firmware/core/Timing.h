// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KARU_FIRMWARE_TIMING_H
#define KARU_FIRMWARE_TIMING_H
// The line's divisor and the sampling clock: what the chip's UART and Timer1 are set to, worked
// out in plain numbers so that the host tests check them.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// The UBRR value nearest to a speed; `doubleSpeed` is the U2X bit (8 clocks a bit, not 16).
uint16_t KaruUbrr(uint32_t cpuHz, uint32_t baud, int doubleSpeed);
/// The speed a UBRR value gives, off the wanted one by this many parts per million (signed).
int32_t KaruBaudErrorPpm(uint32_t cpuHz, uint32_t baud, int doubleSpeed, uint16_t ubrr);

/// The fastest pair of samples the chip keeps up with: two conversions of 13 us at a 1 MHz
/// converter clock, three interrupts and the main loop's mapping and trigger search fill 40 us.
/// Time base 0 asks for 20 us and gets this (docs/hardware.md).
#define KARU_FASTEST_PAIR_US 40
/// Microseconds between two samples of a channel as the chip takes them at a time base code.
uint16_t KaruSampleIntervalUs(uint8_t timeBase);
/// 1 when the sweep is longer than 100 ms: its samples go out as they are taken.
int KaruStreamsSamples(uint8_t timeBase);
/// Samples in the 100 ms after which AUTO sweeps without a trigger (at least 1).
uint16_t KaruAutoTimeoutSamples(uint8_t timeBase);

/// Timer1 in CTC mode: its clock select bits (CS12..CS10) and the compare value OCR1A.
typedef struct KaruTimer1 {
  uint8_t ClockSelect;
  uint16_t Compare;
} KaruTimer1;
/// The setting that fires every `intervalUs` exactly, with the finest prescaler that reaches it;
/// 0 when none does.
int KaruTimer1For(uint32_t cpuHz, uint32_t intervalUs, KaruTimer1* timer);

#ifdef __cplusplus
}
#endif

#endif
