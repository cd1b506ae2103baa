# SPDX-License-Identifier: GPL-3.0-or-later
"""The client of the firmware's test in the loop: PyVISA on KARU's socket while KARU runs on the
simulated chip, whose CH1 is a 50 Hz sine of 1 V peak.

The environment names the TCP port (KARU_REMOTE_PORT), KARU's window (KARU_WINDOW) and
karu-avr-sim's log of the frames the chip sent (KARU_CHIP_LOG: "SECONDS start" at each 0xFF,
"SECONDS end SAMPLES" at each 0x00, "SECONDS panel BYTES" for each new control frame, in the
chip's own seconds)."""

import os
import subprocess
import sys
import time

import pyvisa

port = os.environ["KARU_REMOTE_PORT"]
window = os.environ["KARU_WINDOW"]
chip_log = os.environ["KARU_CHIP_LOG"]

LEVEL_AT_1V = 1.0 / 31.25  # one level of the screen at 1 V a division, gain X1
QUIET_SECONDS = 1.5  # what the chip must stay silent for, where it should send nothing


def check(condition, what):
    if not condition:
        print("FAIL:", what)
        with open(chip_log) as f:
            print("the chip's last frames:", "".join(f.readlines()[-12:]))
        sys.exit(1)


def chip_lines():
    with open(chip_log) as f:
        return [line.split() for line in f.read().splitlines()]


def chip_frames(since):
    """(start, end, samples) of each whole frame whose 0xFF came after line `since`."""
    frames, start = [], None
    for fields in chip_lines()[since:]:
        if fields[1] == "start":
            start = float(fields[0])
        elif fields[1] == "end" and start is not None:
            frames.append((start, float(fields[0]), int(fields[2])))
            start = None
    return frames


def chip_starts(since):
    return sum(1 for fields in chip_lines()[since:] if fields[1] == "start")


def poll(condition, seconds):
    """Whether the condition comes true within the time given, looked at every 50 ms."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def stays_silent(since):
    """The chip sends no frame start for QUIET_SECONDS: a bounded look, not a wait on a sleep."""
    return not poll(lambda: chip_starts(since) > 0, QUIET_SECONDS)


rm = pyvisa.ResourceManager("@py")
scope = rm.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET",
                         read_termination="\n", write_termination="\n", timeout=20000)
check(scope.query("*IDN?").startswith("KARU,"), "KARU did not identify itself")
scope.write("CH1:RANG 1;GAIN MIN;:TRIG:SOUR CH1;SLOP RISE;MODE AUTO;LEV 0")

# Three time bases: the sweep goes out whole at 5 and 10 ms a division, and sample by sample as
# taken at 20 ms, where its frame lasts the sweep's 180 ms after the trigger instead of the 90 ms
# a whole frame takes on the line.
for seconds, streams in ((5e-3, False), (10e-3, False), (20e-3, True)):
    scope.write(f"TIM:DIV {seconds}")
    check(scope.query("*OPC?") == "1", f"no frame under {seconds} s/div")
    mark = len(chip_lines())
    check(scope.query("WAIT:FRAM? 2") == "2", f"two frames did not come at {seconds} s/div")
    frequency = float(scope.query("MEAS:FREQ? CH1"))
    vpp = float(scope.query("MEAS:VPP? CH1"))
    print(f"{seconds * 1e3:g} ms/div: {frequency:.3f} Hz, Vpp {vpp:.4f} V")
    check(abs(frequency - 50.0) <= 1.0, f"frequency {frequency} Hz is not within 2 % of 50 Hz")
    check(abs(vpp - 2.0) <= 2 * LEVEL_AT_1V, f"Vpp {vpp} V is more than two levels off 2 V")
    frames = chip_frames(mark)
    check(frames, f"the chip's log holds no frame at {seconds} s/div")
    for start, end, samples in frames:
        check(samples == 500, f"a frame of {samples} samples at {seconds} s/div")
        lasted = end - start
        if streams:
            check(lasted > 0.15, f"a frame of {lasted:.3f} s at {seconds} s/div: not streamed")
        else:
            check(lasted < 0.13, f"a frame of {lasted:.3f} s at {seconds} s/div: not whole")
    print(f"  the chip sent {len(frames)} frames, lasting {frames[0][1] - frames[0][0]:.3f} s")

# NORM with the level above the sine: the chip sends nothing, and KARU says so.
scope.write("TIM:DIV 5E-3;:TRIG:LEV MAX;MODE NORM")
check(poll(lambda: "no signal" in scope.query("LINE:STAT?"), 10), "the line kept receiving")
mark = len(chip_lines())
check(stays_silent(mark), "NORM without a trigger sent a frame")
print("NORM without a trigger: the chip sends nothing")

# SINGLE: armed while the level is out of reach, then one frame once it can trigger, and one
# more after "Res." is clicked on the panel.
scope.write("TRIG:MODE SING")
check(stays_silent(mark), "SINGLE sent a frame without a trigger")
scope.write("TRIG:LEV 0")  # volts: the centre line
check(poll(lambda: len(chip_frames(mark)) >= 1, 10), "SINGLE sent no frame on the trigger")
check(stays_silent(len(chip_lines())), "SINGLE sent more than one frame")
check(len(chip_frames(mark)) == 1, "SINGLE sent more than one frame")
mark = len(chip_lines())
# "Res." in the trigger box, at the window's coordinates (the box at 334,4; the button at 81,107
# in it, 28 x 17).
subprocess.run(["xdotool", "mousemove", "--window", window, "429", "119", "click", "1"],
               check=True)
check(poll(lambda: len(chip_frames(mark)) >= 1, 10), "Res. did not re-arm SINGLE")
check(stays_silent(len(chip_lines())), "SINGLE sent more than one frame after Res.")
check(len(chip_frames(mark)) == 1, "SINGLE sent more than one frame after Res.")
print("SINGLE: one frame on the trigger, one more after Res.")

scope.write("TRIG:MODE AUTO")
check(scope.query("SYST:ERR?") == '0,"No error"', "the error queue is not empty")
scope.close()
