# SPDX-License-Identifier: GPL-3.0-or-later
"""What the PyVISA clients of the end-to-end tests share: the port their runner names
(KARU_REMOTE_PORT), the failure of a check, the connection, and the reading of a line's replies
where text fields and IEEE 488.2 blocks come mixed.

The clients are run by path, so their own folder, which holds this module, is first on sys.path;
the runners keep its byte code out of the source tree (PYTHONDONTWRITEBYTECODE, set by
tests/support/x11_session.sh)."""

import os
import sys
import time

import pyvisa

PORT = os.environ["KARU_REMOTE_PORT"]


def check(condition, what):
    """Ends the client with a FAIL line saying what did not hold."""
    if not condition:
        print("FAIL:", what)
        sys.exit(1)


def connect(timeout_ms=20000, attempts=1):
    """PyVISA's session on KARU's socket, lines ending in a newline both ways; `attempts` tries
    a tenth of a second apart, for a server that starts listening once its window is up."""
    rm = pyvisa.ResourceManager("@py")
    for attempt in range(attempts):
        try:
            return rm.open_resource(f"TCPIP::127.0.0.1::{PORT}::SOCKET", read_termination="\n",
                                    write_termination="\n", timeout=timeout_ms)
        except pyvisa.errors.VisaIOError as error:
            if attempt == attempts - 1:
                check(False, f"the remote control did not answer on port {PORT}: {error}")
            time.sleep(0.1)
    return None


def read_replies(scope, line, count):
    """Writes one line of `count` queries and reads their replies: text fields as strings,
    definite-length blocks (#NLLL...) as their bytes. A block must be followed by the next reply's
    ';' or, after the last, by the line's end."""
    scope.write(line)
    replies = []
    for n in range(count):
        text = b""
        while True:
            c = scope.read_bytes(1)
            if c == b"#" and not text:
                digits = int(scope.read_bytes(1))
                length = int(scope.read_bytes(digits)) if digits else 0
                replies.append(scope.read_bytes(length))
                end = scope.read_bytes(1)
                check(end == (b"\n" if n == count - 1 else b";"), f"after a block: {end!r}")
                break
            if c in (b";", b"\n"):
                replies.append(text.decode())
                break
            text += c
    return replies


def levels(block):
    """A waveform block's bytes as the signed levels they carry."""
    return [b - 256 if b > 127 else b for b in block]
