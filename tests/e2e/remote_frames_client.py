# SPDX-License-Identifier: GPL-3.0-or-later
"""A bench script's view of whole frames, with PyVISA on KARU's socket.

KARU runs on karu-sim, whose CH1 is a 1 kHz sine of 1 V peak. A preamble and the block asked
with it describe one whole frame; a setting followed by *OPC? is in effect for the reading after
it; a line that was just opened is silent from its opening, not from the machine's boot."""

import os
import re
import time

import karu_remote
from karu_remote import check, connect, read_replies

scope = connect()


def preamble_and_block(channel):
    """One line asking for both: its preamble's fields and its block's levels."""
    preamble, block = read_replies(scope, f"WAV:PRE? {channel};:WAV:DATA? {channel}", 2)
    return preamble.split(","), karu_remote.levels(block)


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
