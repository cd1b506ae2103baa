// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Line speeds that have no B-constant. Kept apart because the kernel's termios2 header cannot be
// included together with <termios.h>.

#include <cstdint>

namespace serial {

/// Sets the line of fd to baud bits per second in both directions through termios2, and reports
/// the speed the driver then holds in effectiveBaud. False when the driver refuses.
bool SetCustomLineSpeed(int fd, std::uint32_t baud, std::uint32_t& effectiveBaud);

}  // namespace serial
