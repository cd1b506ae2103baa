# SPDX-License-Identifier: GPL-3.0-or-later
"""The client of the playing end-to-end test: PyVISA on KARU's socket.

KARU_MODE "record": KARU runs on karu-sim (CH1 a 1 kHz sine of 1 V peak) with CH1 at 500 mV and
records; the client waits for enough frames. KARU_MODE "play": KARU plays that recording while
its own CH1 is at 1 V; the readings must be the recording's and pause, step and seek must land on
the frames they name."""

import os
import sys
import time

from karu_remote import check, connect

mode = os.environ["KARU_MODE"]
scope = connect(attempts=100)  # the server listens once the window is up; a bounded wait

level = 0.5 / 31.25  # one level of the screen at 500 mV/div, gain X1
scope.write("CH1:GAIN MIN")

if mode == "record":
    check(float(scope.query("CH1:RANG?")) == 0.5, "the live range is not 500 mV")
    check(scope.query("WAIT:FRAM? 12") == "12", "twelve frames did not come")
    vpp = float(scope.query("MEAS:VPP? CH1"))
    print(f"recorded at 500 mV: Vpp {vpp} V")
    check(abs(vpp - 2.0) <= 2 * level, f"Vpp {vpp} is not the 2 V of the sine")
    sys.exit(0)

state = scope.query(":PLAY:STAT?")
check(state in ("PLAY", "END"), f"the recording is not playing: {state}")
check("not open" in scope.query("LINE:STAT?"), "a port is open while playing")
scope.write(":PLAY:PAUS")
check(scope.query(":PLAY:STAT?") == "PAUSE", "it did not pause")
scope.write(":PLAY:FRAM 1")
check(scope.query(":PLAY:FRAM?") == "1", "frame 1 is not shown")
check(float(scope.query("CH1:RANG?")) == 0.5, "the range shown is not the recorded 500 mV")
vpp = float(scope.query("MEAS:VPP? CH1"))
print(f"played with the user's CH1 at 1 V: Vpp {vpp} V, range 500 mV")
check(abs(vpp - 2.0) <= 2 * level, f"Vpp {vpp} is not the recorded 2 V")

scope.write(":PLAY:FRAM 5")
check(scope.query(":PLAY:FRAM?") == "5", "frame 5 is not shown")
scope.write(":PLAY:STEP")
check(scope.query(":PLAY:FRAM?") == "6", "a step did not go to frame 6")
check(scope.query(":PLAY:STAT?") == "PAUSE", "a step did not stay paused")
scope.write(":PLAY:SEEK 0")
check(scope.query(":PLAY:FRAM?") == "1", "a seek to 0 s did not go to frame 1")
scope.write(":PLAY:SEEK 1000")
last = int(scope.query(":PLAY:FRAM?"))
check(last >= 6, f"a seek past the end went to frame {last}, before frames already shown")
scope.write(":PLAY:SPE 8;:PLAY:FRAM 1;:PLAY:RES")
check(scope.query(":PLAY:SPE?") == "8.000000E+00", "the speed did not take")
# Played eight times as fast, a second of the recording takes an eighth of one: wait for the end.
for _ in range(200):
    if scope.query(":PLAY:STAT?") == "END":
        break
    time.sleep(0.05)
check(scope.query(":PLAY:STAT?") == "END", "it did not play to the end")
check(scope.query(":PLAY:FRAM?") == str(last), "the end is not the last frame")
scope.write("CH1:RANG 1")  # the recording holds the knob: the range stays the recorded one
check(float(scope.query("CH1:RANG?")) == 0.5, "a remote range change moved a held knob")
check(scope.query("SYST:ERR?").startswith("0,"), "an error was queued")
print(f"pause, step and seek landed on their frames; {last} frames played to the end")
