// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line written to the control log for each control frame the device accepts.

#include <array>
#include <string_view>

#include "sim/SimTime.h"
#include "wire/ControlFrameLayout.h"

namespace sim {

using ControlLogBuffer = std::array<char, 256>;

/// "12.345 FF 85 80 81 80 7D 64 64 00 00 00 | CH1 1V DC pos 100 gain 0 | ...": seconds since
/// the simulator started, the 11 bytes in hex, then what they mean. No newline. The text lives in
/// `buffer`.
std::string_view FormatControlLogLine(SimTime at, const wire::ControlFrame& frame,
                                      ControlLogBuffer& buffer);

}  // namespace sim
