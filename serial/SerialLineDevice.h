// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Telling a serial line from any other character device by what the kernel says of its number,
// before anything opens it: opening some devices acts on them (a watchdog arms, a console turns
// raw), so the decision cannot wait for isatty on an open descriptor.

#include <sys/types.h>

namespace serial {

/// Whether the character device numbered `device` is a line KARU may open: the slave side of a
/// pseudo-terminal, or a device of the kernel's tty class that is none of the controlling
/// terminal (/dev/tty), the consoles (console, tty0 to tty63), the pseudo-terminal multiplexer
/// (ptmx) and this process's own controlling terminal.
bool IsSerialLineDevice(dev_t device);

/// Whether path is a pseudo-terminal's own name (its slave side in the devpts file system, such
/// as /dev/pts/3, or another node of a slave's number), not a link to one; true too when no pty
/// has that number now. Such a name means whichever pty holds the number at the moment.
bool NamesPseudoTerminalItself(const char* path);

}  // namespace serial
