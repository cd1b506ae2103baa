// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The vertical ranges: the code each goes out as, the panel's text and the volts per division.

#include <array>
#include <cstdint>
#include <string_view>

#include "wire/ControlFrameLayout.h"

namespace wire {

/// Eight divisions span the screen's 250 levels (+125 at the top edge, -125 at the bottom).
constexpr double kLevelsPerDivision = 31.25;

struct Range {
  std::string_view Text;  ///< the panel's item and the range's name
  std::int32_t MillivoltsPerDivision;
};

/// Indexed by code; the panel's list holds them in this order.
// clang-format off
constexpr std::array<Range, 8> kRanges{{
    // code      text     mV/div
    /* 0 */     {"20mV",     20},
    /* 1 */     {"50mV",     50},
    /* 2 */     {"100mV",   100},
    /* 3 */     {"200mV",   200},
    /* 4 */     {"500mV",   500},
    /* 5 */     {"1V",     1000},
    /* 6 */     {"2V",     2000},
    /* 7 */     {"5V",     5000},
}};
// clang-format on
static_assert(kRanges.size() == kRangeMask + 1u, "every code the range field holds is a range");

}  // namespace wire
