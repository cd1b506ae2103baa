// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KARU_FIRMWARE_FRONT_END_H
#define KARU_FIRMWARE_FRONT_END_H
// The analogue front end of docs/hardware.md, as the firmware and karu-avr-sim both assume it:
// each input goes through a divider biased to half the reference, so that 0 V at the input reads
// mid-scale on the converter.

/// Input volts per volt at the converter's pin, times 100: the documented network (100k in
/// series, 100k to ground, two 100k in parallel to 5 V) divides by 4, so the converter's 0..5 V
/// spans -10..+10 V at the input. `make DIVIDER_X100=...` builds for another divider.
#ifndef KARU_DIVIDER_X100
#define KARU_DIVIDER_X100 400
#endif

#define KARU_ADC_REFERENCE_MV 5000 /* AVcc */
#define KARU_ADC_COUNTS 1024
#define KARU_ADC_MID 512 /* the bias: 0 V at the input */

#endif
