# SPDX-License-Identifier: GPL-3.0-or-later
"""The spectrum and the math trace over PyVISA, from the real window on karu-sim.

karu-sim's CH1 is a 1 kHz sine of 1 V peak, its CH2 a 250 Hz square of 0.5 V. At 1 ms a division
the spectrum has 100 Hz a bin: its peak is at 1 kHz and -3 dBV. The math trace CH1-CH2 equals the
difference of the channels in volts, sample for sample, also with the channels on different
ranges."""

import struct

from karu_remote import check, connect, levels, read_replies

scope = connect()


scope.write("TIM:DIV 1ms;:CH1:RANG 1;GAIN MIN;:CH2:RANG 0.5;GAIN MIN")
check(scope.query("FFT:DISP?;:MATH:DISP?;:DISP:MODE?") == "0;0;YT", "something is on at first")

# The spectrum of CH1.
scope.write("FFT:SOUR CH1")
check(scope.query("FFT:DISP?;:FFT:SOUR?") == "1;CH1", "choosing the source does not show it")
check(scope.query("WAIT:FRAM? 2") == "2", "two frames did not come")
hz, dbv = (float(v) for v in scope.query("FFT:PEAK?").split(","))
check(abs(hz - 1000) < 30, f"the peak is at {hz} Hz, not 1 kHz")
check(abs(dbv + 3.0) < 0.5, f"the peak reads {dbv} dBV, not -3")
(block,) = read_replies(scope, "FFT:DATA?", 1)
check(len(block) == 126 * 4, f"the spectrum has {len(block)} bytes, not 126 floats")
bins = struct.unpack("<126f", block)
check(max(range(2, 126), key=lambda k: bins[k]) == 10, "the strongest bin is not bin 10")
print(f"FFT:PEAK? {hz:.1f} Hz {dbv:.2f} dBV; bin 10 reads {bins[10]:.2f} dBV")

# The math trace CH1-CH2, with CH1 on 1V and CH2 on 0.5V: two volt scales.
scope.write("FFT:DISP OFF;:MATH:OPER SUB;:MATH:DISP ON")
check(scope.query("MATH:DISP?;:MATH:OPER?;:FFT:DISP?") == "1;SUB;0", "math is not on")
check(scope.query("WAIT:FRAM? 2") == "2", "two frames did not come")
for attempt in range(10):
    replies = read_replies(scope, "WAV:PRE? CH1;:WAV:DATA? CH1;:WAV:PRE? CH2;:WAV:DATA? CH2;"
                           ":WAV:PRE? MATH;:WAV:DATA? MATH;:MEAS:VPP? MATH", 7)
    pre1, ch1, pre2, ch2, pre_math, math, vpp = replies
    # Frames may come between two lines: the three must be of the same one.
    fields = [p.split(",") for p in (pre1, pre2, pre_math)]
    if fields[0][3] == fields[1][3] == fields[2][3]:
        break
check(fields[0][3] == fields[1][3] == fields[2][3], "the three waveforms are of other frames")
v1, v2, vm = (float(f[2]) for f in fields)
check(abs(v1 - 0.032) < 1e-9 and abs(v2 - 0.016) < 1e-9, f"volts a level {v1}, {v2}")
check(abs(vm - v1) < 1e-12, f"the math's scale {vm} is not CH1's {v1}")
ch1, ch2, math = levels(ch1), levels(ch2), levels(math)
check(len(math) == len(ch1) == len(ch2) == 250, "not 250 points each")
for i in range(250):
    expected = ch1[i] * v1 - ch2[i] * v2
    check(abs(math[i] * vm - expected) <= vm / 2 + 1e-9,
          f"sample {i}: math {math[i] * vm} V, CH1-CH2 {expected} V")
spread = max(m * vm for m in math) - min(m * vm for m in math)
check(abs(float(vpp) - spread) <= vm, f"MEAS:VPP? MATH {vpp}, the samples span {spread} V")
print(f"MATH = CH1-CH2 over 250 samples, Vpp {float(vpp):.3f} V")

scope.write("MATH:DISP OFF")
check(scope.query("MATH:DISP?") == "0", "math did not go off")
