// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Integer values of the settings file.

#include <cstdint>
#include <string_view>

namespace settings {

/// Reads an integer value text: blanks around it, then decimal digits with an optional sign, or
/// hexadecimal digits after "0x", "0X" or "$". Hexadecimal goes up to 0xFFFFFFFF and keeps the
/// 32 bits (0xFFFFFFFF reads as -1). False when it is no such number or outside 32 bits.
bool ParseSettingsInteger(std::string_view text, std::int32_t& out);

}  // namespace settings
