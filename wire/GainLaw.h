// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a gain code does to the input: X1 at code 0 to X2.5 at the slider's maximum, straight
// between the two marks.

#include <algorithm>

namespace wire {

constexpr int kGainCodeMax = 150;  ///< the gain slider's span: the code sent at "X2.5"
constexpr double kGainAtMax = 2.5;

/// The factor of a code sent by a slider of the given maximum; codes beyond either end count as
/// that end, and a slider without a span (maximum 0 or less) stays at X1.
constexpr double GainFactor(int code, int maximum) {
  if (maximum <= 0) return 1.0;
  return 1.0 + (kGainAtMax - 1.0) * std::clamp(code, 0, maximum) / maximum;
}

}  // namespace wire
