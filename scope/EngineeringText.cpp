// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/EngineeringText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace scope {

namespace {

constexpr int kSignificantDigits = 3;
// Prefixes from pico to mega, a factor of 1000 apart.
constexpr char kPrefixes[] = {'p', 'n', 'u', 'm', '\0', 'k', 'M'};
constexpr int kUnitPrefix = 4;  ///< index of "no prefix"
constexpr int kPrefixCount = sizeof kPrefixes;

/// The value with its prefix; `finest` > 0 allows no digit finer than that (a power of ten).
void AppendScaled(FixedText& out, double value, std::string_view unit, Zeros zeros, double finest) {
  if (!std::isfinite(value)) {
    out.Append("--");
    return;
  }
  double magnitude = std::fabs(value);
  int prefix = kUnitPrefix;
  // Zero takes the prefix of its finest digit: "0mV".
  const double sized = magnitude != 0.0 ? magnitude : finest;
  if (sized != 0.0) {
    const int thousands = static_cast<int>(std::floor(std::log10(sized) / 3.0));
    prefix = std::max(0, std::min(kPrefixCount - 1, kUnitPrefix + thousands));
  }
  double scaled = magnitude / std::pow(1000.0, prefix - kUnitPrefix);
  int decimals = 0;
  for (;;) {
    const int integerDigits = scaled >= 100.0 ? 3 : scaled >= 10.0 ? 2 : 1;
    decimals = std::max(0, kSignificantDigits - integerDigits);
    if (finest > 0.0) {
      const double finestScaled = finest / std::pow(1000.0, prefix - kUnitPrefix);
      decimals = std::min(
          decimals,
          std::max(0, -static_cast<int>(std::lround(std::floor(std::log10(finestScaled) + 1e-9)))));
    }
    const double unitOfLast = std::pow(10.0, -decimals);
    const double rounded = std::round(scaled / unitOfLast) * unitOfLast;
    // 999.7 rounds to 1000: one prefix up, where it reads 1.00.
    if (rounded >= 1000.0 && prefix + 1 < kPrefixCount) {
      ++prefix;
      scaled /= 1000.0;
      continue;
    }
    scaled = rounded;
    break;
  }
  char digits[32];
  int length = std::snprintf(digits, sizeof digits, "%.*f", decimals, scaled);
  if (zeros == Zeros::Trim && decimals > 0) {
    while (digits[length - 1] == '0') --length;
    if (digits[length - 1] == '.') --length;
  }
  const bool zero =
      std::string_view(digits, static_cast<std::size_t>(length)).find_first_not_of("0.") ==
      std::string_view::npos;
  if (value < 0 && !zero) out.Append('-');
  out.Append(std::string_view(digits, static_cast<std::size_t>(length)));
  if (kPrefixes[prefix] != '\0') out.Append(kPrefixes[prefix]);
  out.Append(unit);
}

}  // namespace

void AppendInteger(FixedText& out, long long value) {
  char digits[24];
  const int length = std::snprintf(digits, sizeof digits, "%lld", value);
  out.Append(std::string_view(digits, static_cast<std::size_t>(length)));
}

void AppendEngineering(FixedText& out, double value, std::string_view unit, Zeros zeros) {
  AppendScaled(out, value, unit, zeros, 0.0);
}

void AppendReading(FixedText& out, double value, double step, std::string_view unit) {
  if (!std::isfinite(step) || step <= 0.0 || !std::isfinite(value)) {
    AppendScaled(out, value, unit, Zeros::Keep, 0.0);
    return;
  }
  // A hair above the step, so that a step of exactly 0.01 keeps its hundredths.
  const double finest = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  AppendScaled(out, std::round(value / finest) * finest, unit, Zeros::Keep, finest);
}

}  // namespace scope
