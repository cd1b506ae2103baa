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

}  // namespace

void AppendInteger(FixedText& out, long long value) {
  char digits[24];
  const int length = std::snprintf(digits, sizeof digits, "%lld", value);
  out.Append(std::string_view(digits, static_cast<std::size_t>(length)));
}

void AppendEngineering(FixedText& out, double value, std::string_view unit, Zeros zeros) {
  if (!std::isfinite(value)) {
    out.Append("--");
    return;
  }
  double magnitude = std::fabs(value);
  int prefix = kUnitPrefix;
  if (magnitude != 0.0) {
    const int thousands = static_cast<int>(std::floor(std::log10(magnitude) / 3.0));
    prefix = std::max(0, std::min(kPrefixCount - 1, kUnitPrefix + thousands));
  }
  double scaled = magnitude / std::pow(1000.0, prefix - kUnitPrefix);
  int decimals = 0;
  for (;;) {
    const int integerDigits = scaled >= 100.0 ? 3 : scaled >= 10.0 ? 2 : 1;
    decimals = std::max(0, kSignificantDigits - integerDigits);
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

}  // namespace scope
