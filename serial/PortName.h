#pragma once
// Port names: how the user names a serial line (the port box, the settings file, --port), and the
// rule that keeps every name inside /dev.

#include <string_view>

/// A device path is this folder followed by the whole port name.
inline constexpr std::string_view kDeviceFolder = "/dev/";

/// The port name that an entry names: a leading "/dev/" is taken off, and the rest is kept whole
/// ("/dev/pts/4" -> "pts/4"; "serial/by-id/usb-...-port0" stays as it is, however long).
std::string_view PortNameOfEntry(std::string_view entry);

/// Whether a port name stays inside /dev once put after "/dev/": no leading "/", no ".."
/// component, and no control character (none is in a device's name; a NUL would cut the path).
bool IsSafeDeviceName(std::string_view name);
