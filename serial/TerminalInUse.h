// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Someone's terminal is never a device. A terminal line that a shell or any other program has as
// its controlling terminal, a line on one of KARU's own standard descriptors, and a line the
// kernel writes its console to all look like serial lines, and opening one would write control
// frames into a user's screen and swallow what they type. They are told apart before any open.

#include <sys/types.h>

#include <string_view>

namespace serial {

enum class TerminalUse {
  Free,      ///< nobody's terminal: a serial adapter, or a device emulator's pseudo-terminal
  Terminal,  ///< the controlling terminal of a process, or on KARU's descriptor 0, 1 or 2
  Console,   ///< listed in /proc/consoles: the kernel writes its messages there
};

/// What the character device numbered `device` is used as, from /proc and this process's own
/// standard descriptors.
TerminalUse TerminalUseOf(dev_t device);

/// The controlling terminal that the text of a /proc/PID/stat file names (field 7, tty_nr), or 0
/// when the process has none.
dev_t ControllingTerminalInStat(const char* stat);
/// This process's own controlling terminal, or 0.
dev_t OwnControllingTerminal();

/// Whether the text of /proc/consoles lists `device` (each line ends in MAJOR:MINOR).
bool ListedAsConsole(std::string_view consoles, dev_t device);

}  // namespace serial
