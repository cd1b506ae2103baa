// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Port names: how the user names a serial line (the port box, the settings file, --port), and the
// rule that keeps every name inside /dev. The one place that knows a device path is "/dev/" and
// the port name.

#include <string>
#include <string_view>

namespace serial {

/// The port name that an entry names: a leading "/dev/" is taken off, and the rest is kept whole
/// ("/dev/pts/4" -> "pts/4"; "serial/by-id/usb-...-port0" stays as it is, however long).
std::string_view PortNameOfEntry(std::string_view entry);

/// The device path of a port name: "/dev/" followed by the whole name ("pts/4" -> "/dev/pts/4").
std::string DevicePathOfPortName(std::string_view name);

/// The port name the user sees for a device path: what follows its leading "/dev/"
/// ("/dev/pts/4" -> "pts/4", "/dev//dev/pts/4" -> "/dev/pts/4"); a path elsewhere stays whole.
std::string_view PortNameOfDevicePath(std::string_view devicePath);

/// Whether a port name stays inside /dev once put after "/dev/": no leading "/", no ".."
/// component, and no control character (none is in a device's name; a NUL would cut the path).
bool IsSafeDeviceName(std::string_view name);

}  // namespace serial
