// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the port's setting texts (speed, data bits, parity and stop-bit names) as the setup panel
// and the settings file give them.

#include <cstdint>
#include <string_view>

namespace serial {

/// The decimal number the text begins with, read as the C library's atoi does: leading white space
/// is skipped, one "+" or "-" is allowed, digits are taken up to the first other character; 0 when
/// no digit comes. Values beyond the 32-bit range stop at its ends.
std::int32_t LeadingDecimal(std::string_view text);

/// Whether the two texts are the same when the case of ASCII letters is ignored.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace serial
