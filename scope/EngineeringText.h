// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers as a bench instrument shows them: three significant digits with an SI prefix
// ("2.06V", "500mV", "1.00kHz", "200us"; "u" stands for micro).

#include "scope/FixedText.h"

namespace scope {

enum class Zeros {
  Keep,  ///< always three digits: "1.00kHz", for values that change
  Trim,  ///< "1V", "2.5V", "200us", for scales picked from a list
};

/// Appends the value with its prefix and unit; "--" when it is not a finite number.
void AppendEngineering(FixedText& out, double value, std::string_view unit, Zeros zeros);
/// As AppendEngineering with Zeros::Keep, but with no digit finer than the power of ten at or
/// below `step` (a reading's finest step: one level): at 16 mV a step, 2.064 V reads "2.06V" and
/// 99.2 mV reads "100mV", at 3.2 mV a step 99.2 mV reads "99mV". A step of 0 or less, or not
/// finite, leaves three significant digits.
void AppendReading(FixedText& out, double value, double step, std::string_view unit);
/// Appends a whole number in decimal.
void AppendInteger(FixedText& out, long long value);

}  // namespace scope
