# SPDX-License-Identifier: GPL-3.0-or-later
"""A script written the way one writes it for a bench scope, with PyVISA on KARU's socket, and
then the Python examples of docs/remote.md as they stand there.

KARU runs on karu-sim, whose CH1 is a 1 kHz sine of 1 V peak. The bench script uses only the
commands bench scopes share: the common waveform preamble turns the bytes into the same volts as
KARU's own form of the same record, and the frequency is right within 1 %."""

import os
import re
import time

from karu_remote import PORT, check, connect

scope = connect()

scope.write("*RST")
scope.write(":CHAN1:SCAL 0.5")
scope.write(":TIM:SCAL 1E-3")
scope.write(":TRIG:LEV 0.2")
scope.write(":SING")
check(scope.query("*OPC?") == "1", "*OPC? did not answer 1")

preamble = scope.query(":WAV:SOUR CHAN1;:WAV:FORM BYTE;:WAV:PRE?").split(",")
check(len(preamble) == 10, f"the preamble has {len(preamble)} fields: {preamble}")
(fmt, kind, points, count, xincrement, xorigin, xreference,
 yincrement, yorigin, yreference) = preamble
check(int(fmt) == 0 and int(points) == 250, f"preamble {preamble}")
check(float(xincrement) == 40e-6, f"{xincrement} s a sample at 1 ms/div")
data = scope.query_binary_values(":WAV:DATA?", datatype="B", container=list)
check(len(data) == int(points), f"{len(data)} bytes for {points} points")
volts = [(b - float(yreference)) * float(yincrement) + float(yorigin) for b in data]

# The same record in KARU's own form: signed levels and volts a level.
levels = scope.query_binary_values("WAV:DATA? CH1", datatype="b", container=list)
_, _, volts_per_level, frame = scope.query("WAV:PRE? CH1").split(",")
own = [level * float(volts_per_level) for level in levels]
check(len(own) == len(volts) and all(abs(a - b) < 1e-9 for a, b in zip(own, volts)),
      "the common form's volts differ from the record's own")
check(abs(max(volts) - 1.0) <= 2 * float(yincrement), f"the 1 V peak reads {max(volts)} V")
print(f"{len(volts)} points of frame {frame}, {min(volts):.3f} V to {max(volts):.3f} V")

frequency = float(scope.query(":MEAS:FREQ?"))
check(abs(frequency - 1000) <= 10, f"{frequency} Hz, not 1 kHz within 1 %")
print(f"frequency {frequency:.1f} Hz")

# SINGLE has taken its frame: the readouts' state turns to stopped once nothing more comes.
deadline = time.monotonic() + 5
status = scope.query(":TRIG:STAT?")
while status != "STOP" and time.monotonic() < deadline:
    status = scope.query(":TRIG:STAT?")
check(status == "STOP", f"the trigger status is {status} after the single frame")
check(scope.query("*ESR?") == "0", "an error event was set")
check(scope.query("SYST:ERR?") == '0,"No error"', "the error queue is not empty")
scope.write("*RST")
scope.close()

# The examples of docs/remote.md, run as they are written there, on this KARU's port.
doc = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "remote.md")
with open(doc, encoding="utf-8") as f:
    examples = re.findall(r"<!-- example -->\n```python\n(.*?)```", f.read(), re.S)
check(len(examples) == 2, f"docs/remote.md shows {len(examples)} examples, not 2")
for n, example in enumerate(examples, 1):
    check("::5025::" in example, f"example {n} does not name the port 5025")
    names = {}
    exec(compile(example.replace("::5025::", f"::{PORT}::"), f"example {n}", "exec"), names)
    print(f"example {n} ran")
check(len(names.get("readings", [])) > 0, "the measurement loop read nothing")
