# SPDX-License-Identifier: GPL-3.0-or-later
"""The client of the remote control's end-to-end test: PyVISA on KARU's socket, as a bench script.

KARU runs on karu-sim, whose CH1 is a 1 kHz sine of 1 V peak. The environment names the TCP port
(KARU_REMOTE_PORT), KARU's window (KARU_WINDOW) and a scratch folder (KARU_SCRATCH)."""

import csv
import os
import subprocess
import time

from karu_remote import check, connect

window = os.environ["KARU_WINDOW"]
scratch = os.environ["KARU_SCRATCH"]
scope = connect()

idn = scope.query("*IDN?").split(",")
check(len(idn) == 4 and idn[0] == "KARU" and idn[2] == "0", f"*IDN? answered {idn}")
print("identified:", ",".join(idn))

scope.write("TIM:DIV 1E-3;:CH1:RANG 1;GAIN MIN;:TRIG:SLOP (-)Fall")
check(float(scope.query("TIM:DIV?")) == 1e-3, "the time base did not take")
check(float(scope.query("CH1:RANG?")) == 1.0, "the range did not take")

check(scope.query("WAIT:FRAM? 3") == "3", "three frames did not come")
vpp = float(scope.query("MEAS:VPP? CH1"))
level = 1.0 / 31.25  # one level of the screen at 1 V/div, gain X1
print(f"Vpp of the 2 V sine: {vpp} V (a level is {level} V)")
check(abs(vpp - 2.0) <= level, f"Vpp {vpp} is more than a level off 2 V")
check("receiving" in scope.query("LINE:STAT?"), "the line is not receiving")

# Held, the frame on the screen stays: the block and Save Samples see the same one.
scope.write("HOLD ON")


def waveform():
    return list(scope.query_binary_values("WAV:DATA? CH1", datatype="b", container=list))


held = waveform()
for _ in range(100):
    time.sleep(0.1)
    now = waveform()
    if now == held:
        break
    held = now
check(len(held) == 250, f"the block holds {len(held)} samples, not a whole frame's 250")
points, step, volts, _ = scope.query("WAV:PRE? CH1").split(",")
check(int(points) == len(held), "the preamble's count differs from the block's")
check(float(step) == 40e-6 and float(volts) == level, f"preamble {points},{step},{volts}")

# "Save Samples..." from the screen's menu, as a user chooses it from the keyboard.
path = os.path.join(scratch, "samples.csv")
subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
subprocess.run(["xdotool", "key", "shift+F10", "Down", "Down", "Down", "Return"], check=True)


def dialog():
    """The Save Samples dialog's window once it is shown, or None."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Save Samples$"],
                           capture_output=True, text=True).stdout.split()
    return found[-1] if found else None


# The dialog's window may still be replaced while Qt shows it: each try finds it again, gives it
# the keyboard and types the path as a user would (real key events, not ones sent to a window).
for _ in range(50):
    if os.path.exists(path):
        break
    window_id = dialog()
    if window_id is None:
        time.sleep(0.1)
        continue
    typed = subprocess.run(["xdotool", "windowfocus", "--sync", window_id], capture_output=True)
    if typed.returncode == 0:
        subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
        subprocess.run(["xdotool", "type", "--delay", "1", path], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
    for _ in range(20):
        if os.path.exists(path) or dialog() is None:
            break
        time.sleep(0.1)
check(os.path.exists(path), "Save Samples wrote no file")  # whole once there: written by a rename

with open(path, newline="") as f:
    rows = [row for row in csv.reader(line for line in f if not line.startswith("#"))]
saved = [int(row[2]) for row in rows[1:] if row[2] != ""]
check(saved == held, f"the block differs from the CSV: {len(held)} samples against {len(saved)}")
check(waveform() == held, "the held frame changed")
print(f"the block matches Save Samples in all {len(saved)} samples")

scope.write("HOLD OFF")
check(scope.query("SYST:ERR?") == '0,"No error"', "the error queue is not empty")
scope.close()

# As a click would have left them: 1 ms/div is item 1, 1 V item 5, "(-)Fall" item 1.
with open(os.path.join(scratch, "expected-ini"), "w") as f:
    f.write("TM_Div=1\nCH1_Range=5\nTrig_Edge=1\n")
