#pragma once
// The line a failed open writes on standard error: which device, why, and what the user can do.

#include <cstdint>
#include <string>

#include "serial/PortFailure.h"

namespace serial {

/// One line, without its newline: "karu: <device path>: <cause>: <what to do>". The speed shows
/// as the speed box shows it (a signed number). Control characters in the path (typed, or from
/// the settings file) show as "?", so that it stays one line.
std::string PortFailureLine(const char* devicePath, PortFailure cause, std::uint32_t baud);

}  // namespace serial
