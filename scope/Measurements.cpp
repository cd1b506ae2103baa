// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/Measurements.h"

#include <algorithm>
#include <limits>

#include "scope/EngineeringText.h"
#include "scope/PanelScale.h"

namespace scope {

namespace {

constexpr std::int64_t kHysteresisFraction = 8;  ///< of the peak-to-peak, on either side
constexpr std::int64_t kMinimumHysteresis = 2;   ///< levels
constexpr int kSlotsAcrossScreen = 250;          ///< the time positions across the screen
constexpr int kValueWidth = 7;                   ///< "-12.3mV", "1.00kHz"

/// Crossings of one direction: the first one, the last one and how many, with the slots where
/// they were seen.
struct Crossings {
  double first = 0.0;
  double last = 0.0;
  int firstSlot = 0;
  int lastSlot = 0;
  int count = 0;
  void Add(double at, int slot) {
    if (count++ == 0) {
      first = at;
      firstSlot = slot;
    }
    last = at;
    lastSlot = slot;
  }
  double Period() const { return count >= 2 ? (last - first) / (count - 1) : 0.0; }
};

/// Where between slots i - 1 and i the samples pass `threshold` (both counted twice over, so that
/// the mid level of an odd peak-to-peak stays whole).
double CrossingPoint(const std::int32_t* samples, int i, std::int64_t threshold2) {
  const double before = 2.0 * samples[i - 1];
  const double after = 2.0 * samples[i];
  if (after == before) return i;
  return (i - 1) + (threshold2 - before) / (after - before);
}

/// The crossings of the direction that spans more of the slots first..last.
Crossings PeriodCrossings(const std::int32_t* levels, int first, int last, std::int32_t max,
                          std::int32_t min) {
  const std::int64_t mid2 = std::int64_t{max} + min;  // twice the mid level
  const std::int64_t spread = std::int64_t{max} - min;
  const std::int64_t hysteresis2 = 2 * std::max(kMinimumHysteresis, spread / kHysteresisFraction);
  const std::int64_t high2 = mid2 + hysteresis2;
  const std::int64_t low2 = mid2 - hysteresis2;

  enum class Side { Unknown, Low, High } side = Side::Unknown;
  Crossings rising;
  Crossings falling;
  for (int i = first; i <= last; ++i) {
    const std::int64_t sample2 = 2 * std::int64_t{levels[i]};
    if (sample2 >= high2 && side != Side::High) {
      if (side == Side::Low) rising.Add(CrossingPoint(levels, i, high2), i);
      side = Side::High;
    } else if (sample2 <= low2 && side != Side::Low) {
      if (side == Side::High) falling.Add(CrossingPoint(levels, i, low2), i);
      side = Side::Low;
    }
  }
  if (rising.count >= falling.count) return rising.count >= 2 ? rising : falling;
  return falling;
}

void AppendField(FixedText& line, std::string_view label, char mark, const FixedText& value) {
  line.Append(label);
  line.Append(mark);
  for (std::size_t n = value.Size(); n < kValueWidth; ++n) line.Append(' ');
  line.Append(value.View());
}

void AppendVolts(FixedText& line, std::string_view label, char mark, double volts, double step) {
  FixedText value;
  AppendReading(value, volts, step, "V");
  AppendField(line, label, mark, value);
}

void AppendTime(FixedText& line, std::string_view label, char mark, double value,
                std::string_view unit) {
  FixedText text;
  AppendEngineering(text, value, unit, Zeros::Keep);
  AppendField(line, label, mark, text);
}

}  // namespace

SlotSpan MagnifiedSpan(int start) {
  return {start, start + kSlotsAcrossScreen / kMagnification};
}

ChannelMeasurement MeasureChannel(ChannelSamples channel, SlotSpan span) {
  ChannelMeasurement result{};
  const std::int32_t* levels = channel.Levels;
  const int first = std::max(0, span.First);
  const int last = std::min({span.Last, channel.Count - 1, kSlotsPerChannel - 1});
  if (levels == nullptr || last < first) return result;
  std::int32_t max = levels[first];
  std::int32_t min = levels[first];
  std::int64_t sum = 0;
  for (int i = first; i <= last; ++i) {
    max = std::max(max, levels[i]);
    min = std::min(min, levels[i]);
    sum += levels[i];
  }
  result.Count = last - first + 1;
  result.MaxLevel = max;
  result.MinLevel = min;
  result.TopClipped = max >= kTopLevel;
  result.BottomClipped = min <= kBottomLevel;
  const Crossings crossings = PeriodCrossings(levels, first, last, max, min);
  result.PeriodSamples = crossings.Period();
  if (crossings.count >= 2) {
    // The mean of whole periods: a part period at either end would sway it from frame to frame.
    std::int64_t periods = 0;
    for (int i = crossings.firstSlot; i < crossings.lastSlot; ++i) periods += levels[i];
    result.MeanLevel = static_cast<double>(periods) / (crossings.lastSlot - crossings.firstSlot);
  } else {
    result.MeanLevel = static_cast<double>(sum) / result.Count;
  }
  return result;
}

ChannelMeasurement MeasureChannel(const ChannelBuffer& channel, SlotSpan span) {
  return MeasureChannel(DrawnSamples(channel), span);
}

MeasuredValues ValuesOf(const ChannelMeasurement& m, const MeasurementScale& scale) {
  MeasuredValues values;
  const double step = scale.VoltsPerLevel;
  const bool levels = m.Count > 0 && step > 0;
  if (levels) {
    values.Vpp = (double(m.MaxLevel) - m.MinLevel) * step;
    values.Max = m.MaxLevel * step;
    values.Min = m.MinLevel * step;
    values.Mean = m.MeanLevel * step;
  }
  const bool periodic = m.Count > 0 && m.PeriodSamples > 0 && scale.SecondsPerSample > 0;
  if (periodic) {
    values.Period = m.PeriodSamples * scale.SecondsPerSample;
    values.Frequency = 1.0 / values.Period;
  }
  values.TopClipped = levels && m.TopClipped;
  values.BottomClipped = levels && m.BottomClipped;
  values.FromCentreLine = levels && scale.FromCentreLine;
  values.MayBeAliased = periodic && m.PeriodSamples < kFewestSamplesPerPeriod;
  return values;
}

double SecondsPerSampleOf(const ScopePanel& panel) {
  constexpr double kSecondsPerMicrosecond = 1e-6;
  return MicrosecondsPerSample(panel.TimeBaseIndex) * kSecondsPerMicrosecond;
}

MeasurementScale ScaleOf(const ScopePanel& panel, int channel) {
  return {VoltsPerLevel(panel.Ch[channel]), SecondsPerSampleOf(panel),
          PositionOffCentre(panel.Ch[channel])};
}

void MeasurementLines(const ChannelMeasurement& m, const MeasurementScale& scale,
                      FixedText (&lines)[kMeasurementLines]) {
  const MeasuredValues v = ValuesOf(m, scale);
  const double step = scale.VoltsPerLevel;
  const bool clipped = v.TopClipped || v.BottomClipped;
  const char centre = v.FromCentreLine ? '*' : ' ';
  const char timing = v.MayBeAliased ? '~' : ' ';
  const char vpp = clipped ? '>' : ' ';
  const char max = v.TopClipped ? '>' : centre;
  const char min = v.BottomClipped ? '<' : centre;
  const char mean = clipped ? '?' : centre;

  for (FixedText& line : lines) line.Clear();
  AppendVolts(lines[0], "Vpp", vpp, v.Vpp, step);
  AppendTime(lines[0], " Frq", timing, v.Frequency, "Hz");
  AppendVolts(lines[1], "Max", max, v.Max, step);
  AppendTime(lines[1], " Per", timing, v.Period, "s");
  AppendVolts(lines[2], "Min", min, v.Min, step);
  AppendVolts(lines[2], " Avg", mean, v.Mean, step);
  for (FixedText& line : lines) line.PadTo(kMeasurementColumns);
}

}  // namespace scope
