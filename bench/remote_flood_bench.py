# SPDX-License-Identifier: GPL-3.0-or-later
"""The clients of the system benchmark's flood: one sends queries as fast as the socket takes them
and reads every answer, one sends garbage and over-long lines as fast as it can, and one asks for
waveforms it never reads. Every tenth of a second the first one's counts go to the file named,
as "<lines sent> <lines answered>", for the benchmark to read at both ends of its window."""

import os
import socket
import sys
import threading
import time

port = int(sys.argv[1])
counts_path = sys.argv[2]
QUERY = b"*IDN?\n"
BATCH = QUERY * 64  # one send; small, so that the count moves in small steps

for _ in range(100):
    try:
        queries = socket.create_connection(("127.0.0.1", port))
        break
    except OSError:
        time.sleep(0.1)
silent = socket.create_connection(("127.0.0.1", port))
silent.setblocking(False)
try:
    while True:
        silent.send(b"WAV:DATA? CH1\n" * 100)
except BlockingIOError:
    pass  # its buffers are full: the point of it
garbage = socket.create_connection(("127.0.0.1", port))

sent_bytes = 0
answered = 0


def read_answers():
    global answered
    while True:
        chunk = queries.recv(65536)
        if not chunk:
            return
        answered += chunk.count(b"\n")


def send_garbage():
    while True:
        garbage.sendall(os.urandom(8192) + b"A" * 8192 + b"\n")


def write_counts():
    while True:
        time.sleep(0.1)
        with open(counts_path + ".new", "w") as out:
            out.write(f"{sent_bytes // len(QUERY)} {answered}\n")
        os.replace(counts_path + ".new", counts_path)


for work in (read_answers, send_garbage, write_counts):
    threading.Thread(target=work, daemon=True).start()
view = memoryview(BATCH)
while True:
    # Counted by the bytes the kernel took, so that a line is sent once it left this process.
    offset = 0
    while offset < len(BATCH):
        taken = queries.send(view[offset:])
        offset += taken
        sent_bytes += taken
