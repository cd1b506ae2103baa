// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ordering of port names as a person reads them: ttyS2 before ttyS10.

#include <string_view>

namespace serial {

/// Whether a comes before b when runs of digits are compared as numbers and everything else
/// character by character. Equal numbers with more leading zeros come later, so the order is
/// strict.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace serial
