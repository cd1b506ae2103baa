// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why the last open of a serial port failed, in terms a user can act on.

namespace serial {

enum class PortFailure {
  None,           ///< the last open succeeded, or none was tried yet
  NotFound,       ///< no device of that name
  Permission,     ///< the user may not open it (not in the group dialout)
  Busy,           ///< another program holds the line
  NotSerial,      ///< the name exists but is no serial line
  BadSpeed,       ///< the line refused the speed or the format
  TerminalInUse,  ///< someone's terminal: a process's controlling terminal, or KARU's own stdio
  SystemConsole,  ///< the kernel's console (listed in /proc/consoles)
  Other,          ///< any other failure
  PseudoTerminalNotRetried,  ///< a pty's own name (pts/3), which the quiet retry never opens
};

}  // namespace serial
