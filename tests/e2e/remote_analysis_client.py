# SPDX-License-Identifier: GPL-3.0-or-later
"""Averaging and statistics over PyVISA, from the real window on karu-sim.

karu-sim's CH1 is a 1 kHz sine of 1 V peak with 0.2 V rms of gaussian noise, its CH2 the same
sine without noise, on which the trigger sits. Averaging 16 records shrinks the frame-to-frame
spread of CH1's Vpp to about a quarter, and WAV:DATA? answers the mean, whose samples are
smoother than a single frame's. The settings file keeps both options."""

import os

from karu_remote import check, connect

scratch = os.environ["KARU_SCRATCH"]
scope = connect(timeout_ms=30000)

scope.write("TIM:DIV 1E-3;:CH1:RANG 0.5;GAIN MIN;:CH2:RANG 0.5;GAIN MIN;:TRIG:SOUR CH2")
check(scope.query("ACQ:TYPE?;:ACQ:AVER?;:MEAS:STAT?") == "NORM;16;0", "analysis not off at start")
check(scope.query("WAIT:FRAM? 2") == "2", "no frames came")
check(len(scope.query("MEAS:VPP? CH1").split(",")) == 1, "statistics answered while off")


def vpp_statistics(frames):
    """CH1's Vpp statistics over the next `frames` records: mean, least, most, deviation, count."""
    scope.write("MEAS:STAT:RES")
    check(scope.query(f"WAIT:FRAM? {frames}") == str(frames), f"{frames} frames did not come")
    fields = scope.query("MEAS:VPP? CH1").split(",")
    check(len(fields) == 6, f"MEAS:VPP? answered {fields} with statistics on")
    current, mean, least, most, deviation = (float(f) for f in fields[:5])
    count = int(fields[5])
    check(least <= current <= most and least <= mean <= most, f"figures out of order: {fields}")
    check(count >= frames, f"counted {count} of at least {frames} frames")
    return mean, deviation, count


def roughness():
    """The rms of the second differences of CH1's samples in the waveform block, in levels: noise
    makes them large, the sine itself bends by under four levels a sample."""
    levels = scope.query_binary_values("WAV:DATA? CH1", datatype="b", container=list)
    check(len(levels) == 250, f"the block holds {len(levels)} samples")
    bends = [a - 2 * b + c for a, b, c in zip(levels, levels[1:], levels[2:])]
    return (sum(d * d for d in bends) / len(bends)) ** 0.5


scope.write("MEAS:STAT ON")
check(scope.query("MEAS:STAT?") == "1", "statistics did not turn on")
mean1, spread1, count1 = vpp_statistics(40)
rough1 = roughness()
print(f"single records: Vpp {mean1:.3f} V, deviation {spread1:.4f} V over {count1}; "
      f"bends {rough1:.2f} levels")
check(spread1 > 0, "a noisy sine gave the same Vpp every frame")

scope.write("ACQ:TYPE AVER;AVER 16")
check(scope.query("ACQ:TYPE?;:ACQ:AVER?") == "AVER;16", "averaging did not turn on")
check(scope.query("WAIT:FRAM? 16") == "16", "the mean did not fill")
mean16, spread16, count16 = vpp_statistics(40)
rough16 = roughness()
print(f"averaged 16: Vpp {mean16:.3f} V, deviation {spread16:.4f} V over {count16}; "
      f"bends {rough16:.2f} levels")
ratio = spread16 / spread1
check(0.1 < ratio < 0.45, f"the spread shrank to {ratio:.2f} of itself, not about a quarter")
check(rough16 < 0.5 * rough1, "the waveform block is not the smoother mean")
check(mean16 < mean1, "the mean's Vpp is not below the noisy frames'")

# Bad values change nothing.
scope.write("ACQ:AVER 65")
check(scope.query("SYST:ERR?").startswith("-222"), "65 records was not out of range")
check(scope.query("ACQ:AVER?") == "16", "a bad count changed the count")

with open(os.path.join(scratch, "expected-ini"), "w", encoding="utf-8") as expected:
    expected.write("AnalysisAveraging=1\nAnalysisStatistics=1\n")
print("averaging and statistics over the remote control: OK")
