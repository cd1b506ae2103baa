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

}  // namespace serial
