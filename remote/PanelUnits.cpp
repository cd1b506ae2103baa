// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/PanelUnits.h"

#include <cmath>

#include "wire/ControlFrameLayout.h"
#include "wire/GainLaw.h"
#include "wire/Ranges.h"
#include "wire/TimeBases.h"

namespace remote {

namespace {

/// A value typed in decimal ("5", "1E-3") is taken as the panel's value it stands for.
constexpr double kRelativeSlack = 1e-6;
constexpr double kVoltsPerMillivolt = 1e-3;
constexpr double kSecondsPerMicrosecond = 1e-6;

double RangeVolts(int index) {
  return wire::kRanges[static_cast<std::size_t>(index)].MillivoltsPerDivision * kVoltsPerMillivolt;
}

double TimeBaseSeconds(std::size_t index) {
  return wire::kTimeBases[index].MicrosecondsPerDivision * kSecondsPerMicrosecond;
}

}  // namespace

double VoltsPerDivisionOf(int rangeIndex, int gainCode, int gainMax) {
  if (rangeIndex < 0 || rangeIndex >= static_cast<int>(wire::kRanges.size())) return 0;
  return RangeVolts(rangeIndex) / wire::GainFactor(gainCode, gainMax);
}

double LeastVoltsPerDivision() {
  return RangeVolts(0) / wire::kGainAtMax;
}

double MostVoltsPerDivision() {
  return RangeVolts(static_cast<int>(wire::kRanges.size()) - 1);
}

std::optional<VerticalScale> NearestVerticalScale(double voltsPerDivision, int gainMax) {
  if (gainMax <= 0 || !(voltsPerDivision >= LeastVoltsPerDivision() * (1 - kRelativeSlack)) ||
      voltsPerDivision > MostVoltsPerDivision() * (1 + kRelativeSlack)) {
    return std::nullopt;
  }
  for (int range = 0; range < static_cast<int>(wire::kRanges.size()); ++range) {
    const double volts = RangeVolts(range);
    if (volts < voltsPerDivision * (1 - kRelativeSlack)) continue;
    // The factor that shows the V/div asked, as a code on the slider's straight law.
    const double factor = std::fmax(1.0, volts / voltsPerDivision);
    const double code = (factor - 1.0) / (wire::kGainAtMax - 1.0) * gainMax;
    const int nearest = static_cast<int>(std::lround(std::fmin(code, gainMax)));
    return VerticalScale{range, nearest};
  }
  return std::nullopt;
}

std::optional<int> NearestTimeBase(double secondsPerDivision) {
  const std::size_t last = wire::kTimeBases.size() - 1;
  if (!(secondsPerDivision >= TimeBaseSeconds(0) * (1 - kRelativeSlack)) ||
      secondsPerDivision > TimeBaseSeconds(last) * (1 + kRelativeSlack)) {
    return std::nullopt;
  }
  std::size_t best = 0;
  double bestDistance = INFINITY;
  for (std::size_t i = 0; i <= last; ++i) {
    const double distance = std::fabs(std::log(secondsPerDivision / TimeBaseSeconds(i)));
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<int>(best);
}

long NearestLevels(double value, double step) {
  const double levels = value / step;
  // A decimal value a hair under a half level ("0.2" at 0.016 V is 12.4999...) is the half.
  return std::lround(levels + std::copysign(1e-9, levels));
}

int OffsetLevelsOfPosition(int place, int maximum) {
  return wire::SentCode(maximum, place) - maximum / 2;
}

std::optional<int> PositionForOffset(double volts, double voltsPerLevel, int minimum, int maximum) {
  if (!(voltsPerLevel > 0) || !std::isfinite(volts)) return std::nullopt;
  const double levels = volts / voltsPerLevel;
  if (std::fabs(levels) > 4 * maximum + 1000.0) return std::nullopt;  // far out: no overflow
  const long place = maximum - maximum / 2 - NearestLevels(volts, voltsPerLevel);
  if (place < minimum || place > maximum) return std::nullopt;
  return static_cast<int>(place);
}

int TriggerLevelOfPlace(int place) {
  return wire::TriggerScreenLevel(place);
}

std::optional<int> TriggerPlaceForVolts(double volts, double voltsPerLevel, int minimum,
                                        int maximum) {
  if (!(voltsPerLevel > 0) || !std::isfinite(volts)) return std::nullopt;
  if (std::fabs(volts / voltsPerLevel) > 4 * maximum + 1000.0) return std::nullopt;
  const long place = wire::kTriggerLevelCentreCode - NearestLevels(volts, voltsPerLevel);
  if (place < minimum || place > maximum) return std::nullopt;
  return static_cast<int>(place);
}

}  // namespace remote
