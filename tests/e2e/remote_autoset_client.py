# SPDX-License-Identifier: GPL-3.0-or-later
"""Auto-set from a bench script, with PyVISA on KARU's socket.

KARU runs on karu-sim: CH1 a 1 kHz sine of 1 V peak, CH2 a 250 Hz square of 0.5 V. From a panel
far off (20mV, 1 S a division, NORM), :AUToscale;*OPC? answers once the auto-set has ended, and
the panel it left shows both signals whole, two to five periods of CH1, triggered on CH1."""

import os
import time

from karu_remote import check, connect

scope = connect()

scope.write("DISP:VMOD BOTH;:CH1:RANG 20mV;:CH2:RANG 20mV;:TRIG:MODE NORM;SOUR CH2")
scope.write("TIM:DIV 1S")
start = time.monotonic()
check(scope.query(":AUToscale;*OPC?") == "1", "*OPC? after :AUToscale did not answer 1")
took = time.monotonic() - start  # told, not checked: its budget is checked on a simulated clock

ranges = [float(scope.query(f"CH{n}:RANG?")) for n in (1, 2)]
time_base = float(scope.query("TIM:DIV?"))
check(ranges[0] in (0.5, 1.0), f"CH1 at {ranges[0]} V a division")
check(ranges[1] == 0.2, f"CH2 at {ranges[1]} V a division, not 0.2 (5 divisions of its 1 V)")
check(time_base in (5e-4, 1e-3), f"{time_base} s a division")
check(scope.query("TRIG:SOUR?") == "CH1", "the larger signal, CH1, is not the trigger source")
check(scope.query("TRIG:MODE?") == "AUTO", "the trigger mode is not AUTO")
vpp = [float(scope.query(f"MEAS:VPP? CH{n}")) for n in (1, 2)]
check(abs(vpp[0] - 2.0) < 0.08, f"CH1 reads {vpp[0]} V peak-to-peak, not 2")
check(abs(vpp[1] - 1.0) < 0.04, f"CH2 reads {vpp[1]} V peak-to-peak, not 1")
for n in (1, 2):
    flags = scope.query(f"MEAS:FLAG? CH{n}")
    check("CLIP" not in flags.upper(), f"CH{n} is clipped: {flags}")
check(scope.query("SYST:ERR?").startswith("0,"), "the auto-set left an error")
print(f"auto-set in {took:.2f} s: CH1 {ranges[0]} V, CH2 {ranges[1]} V, {time_base} s a division,"
      f" Vpp {vpp[0]:.3f} V and {vpp[1]:.3f} V")

# A reference of CH1 under the panel the auto-set left, kept beside the settings file.
scope.write(":REF1:SAVE CH1;:REF1:DISP ON")
check(scope.query(":REF1:DISP?;:REF2:DISP?") == "1;0", "REF1 is not shown alone")
check(scope.query("SYST:ERR?").startswith("0,"), "saving the reference left an error")
reference = os.path.join(os.environ["KARU_SCRATCH"], "bin", "karu-ref1-ch1.kar")
check(os.path.getsize(reference) == 32 + 22 + 500, f"{reference} is not a header and one frame")
with open(reference, "rb") as file:
    check(file.read(8) == b"KARUREC\n", f"{reference} is no recording")
print("reference 1 saved from CH1 and shown")
