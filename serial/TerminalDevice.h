// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reaching a terminal device under /dev safely and exclusively, and its modem lines.

#include "serial/PortFailure.h"
#include "serial/PortName.h"

namespace serial {

/// Opens the serial line at path for reading and writing without waiting, held exclusively (flock
/// and TIOCEXCL). Anything but a serial line (IsSerialLineDevice) is refused without being opened.
/// A stale exclusive flag, left by a holder that died, is taken over. Returns the descriptor, or
/// -1 when it is no serial line, is held by another opener or cannot be opened; nothing stays open
/// then, and failure says why.
int OpenExclusiveTerminal(const char* path, PortFailure& failure);

/// The call that opens a device, open(2) unless replaced: tests put a recording one in its place
/// to see which names are opened at all. nullptr restores open(2).
using DeviceOpenCall = int (*)(const char* path, int flags);
void SetDeviceOpenCall(DeviceOpenCall call);

/// Gives up exclusivity and closes the descriptor.
void CloseTerminal(int fd);

/// Sets O_NONBLOCK on fd (kept if already set).
bool MakeNonBlocking(int fd);

/// Whether fd is the slave side of a pseudo-terminal, which has no modem lines.
bool IsPseudoTerminal(int fd);

/// Raises or drops DTR or RTS (TIOCM_DTR, TIOCM_RTS). A pseudo-terminal, which has no such lines,
/// counts as success.
bool SetModemLine(int fd, int line, bool raised);

}  // namespace serial
