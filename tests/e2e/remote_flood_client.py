# SPDX-License-Identifier: GPL-3.0-or-later
"""Clients that misbehave on KARU's remote control while frames stream: garbage, lines far over
the length cap, a client that asks for waveforms and never reads them, clients that vanish in the
middle of a wait, and more clients than KARU takes. Afterwards a well-behaved PyVISA client is
still answered, and so is a command that the flooding client sends once it behaves."""

import random
import socket

import karu_remote
from karu_remote import check


def connect():
    """A bare socket on KARU's port, for the clients that misbehave."""
    return socket.create_connection(("127.0.0.1", int(karu_remote.PORT)), timeout=20)


def ask(s, line):
    """Sends a line and reads the one reply line."""
    s.sendall(line.encode() + b"\n")
    reply = b""
    while not reply.endswith(b"\n"):
        chunk = s.recv(4096)
        check(chunk, f"the connection closed waiting for the reply to {line!r}")
        reply += chunk
    return reply.decode()[:-1]


def wait_frames(s, n):
    check(ask(s, f"WAIT:FRAM? {n}") == str(n), "frames stopped coming")


rng = random.Random(27)
watcher = connect()
wait_frames(watcher, 2)

# A client that asks for waveforms by the thousand and reads none of them: KARU stops taking its
# commands while they pile up, and the kernel then holds back the rest.
silent = connect()
silent.setblocking(False)
try:
    for _ in range(2000):
        silent.send(b"WAV:DATA? CH1;:WAV:DATA? CH2\n" * 50)
except BlockingIOError:
    pass  # its buffers are full: the point of it

# Garbage, control bytes and lines far over the cap, sent as fast as they go.
flood = connect()
for _ in range(200):
    flood.sendall(bytes(rng.randrange(256) for _ in range(4096)))
flood.sendall(b"A" * 100_000 + b"\n")
flood.sendall(b"\n")
wait_frames(watcher, 2)

# Clients that vanish with a wait pending, and one that resets its connection.
for _ in range(5):
    gone = connect()
    gone.sendall(b"WAIT:FRAM? 50\n*IDN?\n")
    gone.close()
reset = connect()
reset.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
reset.sendall(b"WAV:DATA? CH1\n" * 100)
reset.close()

# More clients than KARU takes: the extra ones are closed, the others stay answered.
extra = [connect() for _ in range(12)]
wait_frames(watcher, 2)
for s in extra:
    s.close()

# The flooding client, once it behaves, is answered; its queue tells of the overrun.
flood.sendall(b"\n")
check(ask(flood, "*OPC?") == "1", "the flooding client is not answered once it behaves")
errors = []
while True:
    entry = ask(flood, "SYST:ERR?")
    if entry.startswith("0,"):
        break
    errors.append(entry.split(",")[0])
    check(len(errors) <= 16, "the error queue is longer than its bound")
check("-363" in errors or "-350" in errors, f"no overrun or overflow in the queue: {errors}")
print(f"the flooding client's queue: {len(errors)} errors, {sorted(set(errors))}")

# A well-behaved client with PyVISA, while the silent one still holds its unread replies.
scope = karu_remote.connect()
check(scope.query("*IDN?").startswith("KARU,"), "a good client is not answered after the flood")
check(scope.query("WAIT:FRAM? 2") == "2", "frames stopped after the flood")
scope.close()
silent.close()
flood.close()
watcher.close()
print("KARU answered and took frames after the flood")
