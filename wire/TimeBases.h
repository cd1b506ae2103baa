// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time bases: the code each goes out as, the panel's text and the time per division, and the
// sweep of samples that a division holds.

#include <array>
#include <cstdint>
#include <string_view>

#include "wire/ControlFrameLayout.h"

namespace wire {

struct TimeBase {
  /// The panel's item: the number right-aligned in three characters, a blank, the unit
  /// right-aligned in two.
  std::string_view Text;
  std::int32_t MicrosecondsPerDivision;
};

/// Indexed by code; the panel's list holds them in this order.
// clang-format off
constexpr std::array<TimeBase, 11> kTimeBases{{
    // code      text       us/div
    /* 0 */     {"500 uS",        500},
    /* 1 */     {"  1 mS",      1'000},
    /* 2 */     {"  2 mS",      2'000},
    /* 3 */     {"  5 mS",      5'000},
    /* 4 */     {" 10 mS",     10'000},
    /* 5 */     {" 20 mS",     20'000},
    /* 6 */     {" 50 mS",     50'000},
    /* 7 */     {"100 mS",    100'000},
    /* 8 */     {"200 mS",    200'000},
    /* 9 */     {"500 mS",    500'000},
    /* 10 */    {"  1  S",  1'000'000},
}};
// clang-format on
static_assert(kTimeBases.size() <= kTimeBaseMask + 1u, "every time base fits the field");

constexpr int kDivisionsPerSweep = 10;
constexpr int kSamplesPerSweep = 250;  ///< samples of one channel across the ten divisions

/// Microseconds between two samples of one channel (every time base is a whole number of them).
constexpr std::int32_t MicrosecondsPerSample(const TimeBase& timeBase) {
  return timeBase.MicrosecondsPerDivision * kDivisionsPerSweep / kSamplesPerSweep;
}

}  // namespace wire
