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
/// Appends a whole number in decimal.
void AppendInteger(FixedText& out, long long value);

}  // namespace scope
