# SPDX-License-Identifier: GPL-3.0-or-later
"""A bench script's view of whole frames, with PyVISA on KARU's socket.

KARU runs on karu-sim, whose CH1 is a 1 kHz sine of 1 V peak. A preamble and the block asked
with it describe one whole frame; a setting followed by *OPC? is in effect for the reading after
it; a line that was just opened is silent from its opening, not from the machine's boot."""

import os
import re
import sys
import time

import pyvisa

port = os.environ["KARU_REMOTE_PORT"]


def check(condition, what):
    if not condition:
        print("FAIL:", what)
        sys.exit(1)


rm = pyvisa.ResourceManager("@py")
scope = rm.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET",
                         read_termination="\n", write_termination="\n", timeout=20000)


def preamble_and_block(channel):
    """One line asking for both: its preamble's fields and its block's levels."""
    scope.write(f"WAV:PRE? {channel};:WAV:DATA? {channel}")
    prefix = b""
    while not prefix.endswith(b"#"):
        prefix += scope.read_bytes(1)
    digits = int(scope.read_bytes(1))
    length = int(scope.read_bytes(digits))
    data = scope.read_bytes(length + 1)  # and the line's end
    check(data[-1:] == b"\n", "the block's line does not end after the block")
    fields = prefix[:-1].decode().rstrip(";").split(",")
    return fields, [b - 256 if b > 127 else b for b in data[:-1]]


scope.write("TIM:DIV 1ms;:CH1:RANG 1;GAIN MAX")
check(scope.query("WAIT:FRAM? 2") == "2", "two frames did not come")

sequences = []
for n in range(200):
    fields, levels = preamble_and_block("CH1" if n % 2 == 0 else "CH2")
    check(len(fields) == 4, f"preamble {fields}")
    points, step, volts, sequence = fields
    check(int(points) == 250, f"pair {n}: the preamble tells {points} points, not 250")
    check(len(levels) == 250, f"pair {n}: the block holds {len(levels)} levels, not 250")
    check(float(step) == 40e-6, f"pair {n}: {step} s a sample at 1 ms/div")
    sequences.append(int(sequence))
check(sequences == sorted(sequences), "frame numbers went back")
check(sequences[-1] > sequences[0], "no new frame came during 200 pairs")
print(f"200 pairs of 250 points, frames {sequences[0]} to {sequences[-1]}")

# At 2 ms/div a frame read with the old 40 us a sample would say 500 Hz; at 1 ms/div with the new
# 80 us, 2 kHz.
for n in range(20):
    division = ["1ms", "2ms"][n % 2]
    check(scope.query(f"TIM:DIV {division};*OPC?") == "1", "*OPC? did not answer 1")
    frequency = float(scope.query("MEAS:FREQ? CH1"))
    check(abs(frequency - 1000) <= 20, f"try {n} at {division}: {frequency} Hz, not 1 kHz")
print("20 of 20 frequencies right after a time base change and *OPC?")

# A line of our own that never sends: silent from its opening.
master, slave = os.openpty()
name = os.ttyname(slave).removeprefix("/dev/")
scope.write(f'SYST:PORT "{name}"')
# The last bytes of the line before keep it "receiving" for their 300 ms countdown.
deadline = time.monotonic() + 5
state = scope.query("LINE:STAT?").strip('"')
while "receiving" in state and time.monotonic() < deadline:
    state = scope.query("LINE:STAT?").strip('"')
match = re.fullmatch(re.escape(name) + r" 57600 no signal (\d+)([smh])", state)
check(match is not None, f"LINE:STAT? answered {state!r} on a silent line")
check(match.group(2) == "s" and int(match.group(1)) < 2, f"silent for {match.group(0)} already")
print("a fresh silent line:", state)

check(scope.query("SYST:ERR?") == '0,"No error"', "the error queue is not empty")
scope.close()
os.close(slave)
os.close(master)
