// SPDX-License-Identifier: GPL-3.0-or-later
#include "scope/Measurements.h"

#include <algorithm>
#include <array>
#include <cmath>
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

/// The slots of a channel that a measurement covers, with their extremes.
struct MeasuredSlots {
  const std::int32_t* levels = nullptr;
  int first = 0;
  int last = -1;  ///< inclusive; before `first` when there is nothing to measure
  std::int32_t max = 0;
  std::int32_t min = 0;
  bool Empty() const { return last < first; }
  int Count() const { return last - first + 1; }
};

/// The span cut to the channel's samples and the store's slots, and its extremes.
MeasuredSlots SlotsOf(ChannelSamples channel, SlotSpan span) {
  MeasuredSlots slots;
  slots.first = std::max(0, span.First);
  slots.last = std::min({span.Last, channel.Count - 1, kSlotsPerChannel - 1});
  if (channel.Levels == nullptr || slots.last < slots.first) {
    slots.last = slots.first - 1;
    return slots;
  }
  slots.levels = channel.Levels;
  const auto [minAt, maxAt] =
      std::minmax_element(channel.Levels + slots.first, channel.Levels + slots.last + 1);
  slots.max = *maxAt;
  slots.min = *minAt;
  return slots;
}

/// Twice the hysteresis on either side of the mid level.
std::int64_t Hysteresis2(const MeasuredSlots& slots) {
  const std::int64_t spread = std::int64_t{slots.max} - slots.min;
  return 2 * std::max(kMinimumHysteresis, spread / kHysteresisFraction);
}

/// Walks the slots and calls crossed(rising, i) at each sample i that passes the far side of
/// the hysteresis band around the mid level, coming from its other side.
template <typename Crossed>
void ForEachCrossing(const MeasuredSlots& slots, Crossed crossed) {
  const std::int64_t mid2 = std::int64_t{slots.max} + slots.min;  // twice the mid level
  const std::int64_t high2 = mid2 + Hysteresis2(slots);
  const std::int64_t low2 = mid2 - Hysteresis2(slots);
  enum class Side { Unknown, Low, High } side = Side::Unknown;
  for (int i = slots.first; i <= slots.last; ++i) {
    const std::int64_t sample2 = 2 * std::int64_t{slots.levels[i]};
    if (sample2 >= high2 && side != Side::High) {
      if (side == Side::Low) crossed(true, i);
      side = Side::High;
    } else if (sample2 <= low2 && side != Side::Low) {
      if (side == Side::High) crossed(false, i);
      side = Side::Low;
    }
  }
}

/// Where between slots i - 1 and i the samples pass `threshold` (both counted twice over, so that
/// the mid level of an odd peak-to-peak stays whole).
double CrossingPoint(const std::int32_t* samples, int i, std::int64_t threshold2) {
  const double before = 2.0 * samples[i - 1];
  const double after = 2.0 * samples[i];
  if (after == before) return i;
  return (i - 1) + (threshold2 - before) / (after - before);
}

/// The crossings of the direction that spans more of the slots.
Crossings PeriodCrossings(const MeasuredSlots& slots) {
  const std::int64_t mid2 = std::int64_t{slots.max} + slots.min;  // twice the mid level
  const std::int64_t high2 = mid2 + Hysteresis2(slots);
  const std::int64_t low2 = mid2 - Hysteresis2(slots);
  Crossings rising;
  Crossings falling;
  ForEachCrossing(slots, [&](bool up, int i) {
    if (up) {
      rising.Add(CrossingPoint(slots.levels, i, high2), i);
    } else {
      falling.Add(CrossingPoint(slots.levels, i, low2), i);
    }
  });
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
  const MeasuredSlots slots = SlotsOf(channel, span);
  if (slots.Empty()) return result;
  const std::int32_t* levels = slots.levels;
  std::int64_t sum = 0;
  for (int i = slots.first; i <= slots.last; ++i) sum += levels[i];
  result.Count = slots.Count();
  result.MaxLevel = slots.max;
  result.MinLevel = slots.min;
  result.TopClipped = slots.max >= kTopLevel;
  result.BottomClipped = slots.min <= kBottomLevel;
  const Crossings crossings = PeriodCrossings(slots);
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

namespace {

/// Where between slots i - 1 and i the samples pass a level that may lie between two levels.
double CrossingAt(const std::int32_t* levels, int i, double threshold) {
  const double before = levels[i - 1];
  const double after = levels[i];
  if (after == before) return i;
  return (i - 1) + (threshold - before) / (after - before);
}

/// The commonest level of levels[first..last] within low..high; ties go to `preferred`'s side.
std::int32_t CommonestLevel(const std::int32_t* levels, int first, int last, std::int32_t low,
                            std::int32_t high, bool preferHigh) {
  constexpr std::int32_t kLowest = -128;
  std::array<int, 256> counts{};  // every level a byte (- 128) can be
  for (int i = first; i <= last; ++i) {
    const std::int32_t level = std::clamp(levels[i], kLowest, kLowest + 255);
    if (level >= low && level <= high) ++counts[static_cast<std::size_t>(level - kLowest)];
  }
  std::int32_t best = preferHigh ? high : low;
  int bestCount = 0;
  for (std::int32_t step = 0; step <= high - low; ++step) {
    const std::int32_t level = preferHigh ? high - step : low + step;
    const int count =
        counts[static_cast<std::size_t>(std::clamp(level, kLowest, kLowest + 255) - kLowest)];
    if (count > bestCount) {
      best = level;
      bestCount = count;
    }
  }
  return best;
}

/// The mean widths of the pulses between crossings of the mid level, with the hysteresis of the
/// period's crossings: positive from a rising crossing to the next falling one, negative from a
/// falling one to the next rising one; 0 for no whole pulse.
struct PulseWidths {
  double Positive = 0;
  double Negative = 0;
};

PulseWidths WidthsOf(const MeasuredSlots& slots) {
  const std::int32_t* levels = slots.levels;
  const std::int64_t mid2 = std::int64_t{slots.max} + slots.min;
  const double mid = mid2 / 2.0;
  bool crossedBefore = false;
  double lastAt = 0;
  double sums[2] = {0, 0};  // [0] positive, [1] negative
  int pulses[2] = {0, 0};
  ForEachCrossing(slots, [&](bool rising, int i) {
    // The mid level was passed after the last sample on the other side of it.
    int j = i;
    while (j > slots.first + 1 && (rising ? 2 * std::int64_t{levels[j - 1]} >= mid2
                                          : 2 * std::int64_t{levels[j - 1]} <= mid2)) {
      --j;
    }
    const double at = CrossingAt(levels, j, mid);
    if (crossedBefore) {
      // A falling crossing ends a positive pulse, a rising one a negative pulse.
      const int kind = rising ? 1 : 0;
      sums[kind] += at - lastAt;
      ++pulses[kind];
    }
    crossedBefore = true;
    lastAt = at;
  });
  return {pulses[0] > 0 ? sums[0] / pulses[0] : 0.0, pulses[1] > 0 ? sums[1] / pulses[1] : 0.0};
}

/// The mean time of the edges from the level `from` to the level `to` (a rising edge when `to`
/// is the higher); 0 for none.
double EdgeTime(const MeasuredSlots& slots, double from, double to) {
  const std::int32_t* levels = slots.levels;
  const bool rising = to > from;
  bool left = false;  // a sample at or beyond `from` came since the last edge
  int lastLeft = slots.first;
  double sum = 0;
  int edges = 0;
  for (int i = slots.first; i <= slots.last; ++i) {
    const bool atFrom = rising ? levels[i] <= from : levels[i] >= from;
    const bool atTo = rising ? levels[i] >= to : levels[i] <= to;
    if (atFrom) {
      left = true;
      lastLeft = i;
    } else if (atTo && left && i > slots.first) {
      sum += CrossingAt(levels, i, to) - CrossingAt(levels, lastLeft + 1, from);
      ++edges;
      left = false;
    }
  }
  return edges > 0 ? sum / edges : 0.0;
}

}  // namespace

PulseMeasurement MeasurePulses(ChannelSamples channel, SlotSpan span) {
  PulseMeasurement result{};
  const MeasuredSlots slots = SlotsOf(channel, span);
  if (slots.Empty()) return result;
  const std::int32_t* levels = slots.levels;
  const int first = slots.first;
  const int last = slots.last;
  const std::int32_t max = slots.max;
  const std::int32_t min = slots.min;
  result.Count = slots.Count();

  const Crossings crossings = PeriodCrossings(slots);
  result.PeriodSamples = crossings.Period();
  // Over the whole periods, as the mean, so that a steady signal reads steady.
  const int from = crossings.count >= 2 ? crossings.firstSlot : first;
  const int to = crossings.count >= 2 ? crossings.lastSlot - 1 : last;
  double squares = 0;
  for (int i = from; i <= to; ++i) squares += double(levels[i]) * levels[i];
  result.RmsLevel = std::sqrt(squares / (to - from + 1));

  const std::int32_t midUp = max - (max - min) / 2;  // the upper half includes an odd middle
  result.TopLevel = CommonestLevel(levels, first, last, midUp, max, true);
  result.BaseLevel = CommonestLevel(levels, first, last, min, max - midUp + min, false);
  const PulseWidths widths = WidthsOf(slots);
  result.PositiveWidthSamples = widths.Positive;
  result.NegativeWidthSamples = widths.Negative;
  const double amplitude = double(result.TopLevel) - result.BaseLevel;
  constexpr double kEdgeLow = 0.1;
  constexpr double kEdgeHigh = 0.9;
  if (amplitude >= 2 * kMinimumHysteresis) {
    const double low = result.BaseLevel + kEdgeLow * amplitude;
    const double high = result.BaseLevel + kEdgeHigh * amplitude;
    result.RiseSamples = EdgeTime(slots, low, high);
    result.FallSamples = EdgeTime(slots, high, low);
  }
  return result;
}

PulseValues PulseValuesOf(const PulseMeasurement& m, const MeasurementScale& scale) {
  PulseValues values;
  constexpr double kPercent = 100.0;
  const double step = scale.VoltsPerLevel;
  if (m.Count > 0 && step > 0) {
    values.Rms = m.RmsLevel * step;
    values.Amplitude = (double(m.TopLevel) - m.BaseLevel) * step;
  }
  const double seconds = scale.SecondsPerSample;
  if (m.Count > 0 && m.PositiveWidthSamples > 0) {
    if (seconds > 0) values.PositiveWidth = m.PositiveWidthSamples * seconds;
    if (m.PeriodSamples > 0) values.Duty = kPercent * m.PositiveWidthSamples / m.PeriodSamples;
  }
  if (m.Count > 0 && m.RiseSamples > 0 && seconds > 0) {
    values.RiseTime = m.RiseSamples * seconds;
    values.FastRise = m.RiseSamples < kFewestSamplesPerEdge;
  }
  if (m.Count > 0 && m.NegativeWidthSamples > 0 && seconds > 0) {
    values.NegativeWidth = m.NegativeWidthSamples * seconds;
  }
  if (m.Count > 0 && m.FallSamples > 0 && seconds > 0) {
    values.FallTime = m.FallSamples * seconds;
    values.FastFall = m.FallSamples < kFewestSamplesPerEdge;
  }
  return values;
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

void PulseMeasurementLines(const PulseMeasurement& pulses, const ChannelMeasurement& measurement,
                           const MeasurementScale& scale,
                           FixedText (&lines)[kPulseMeasurementLines]) {
  const PulseValues p = PulseValuesOf(pulses, scale);
  const MeasuredValues v = ValuesOf(measurement, scale);
  const double step = scale.VoltsPerLevel;
  const bool clipped = v.TopClipped || v.BottomClipped;
  const char rms = clipped ? '?' : v.FromCentreLine ? '*' : ' ';

  for (FixedText& line : lines) line.Clear();
  AppendVolts(lines[0], "Rms", rms, p.Rms, step);
  AppendVolts(lines[0], " Amp", clipped ? '>' : ' ', p.Amplitude, step);
  AppendTime(lines[1], "+Wd", ' ', p.PositiveWidth, "s");
  AppendTime(lines[1], " -Wd", ' ', p.NegativeWidth, "s");
  AppendTime(lines[2], "Ris", p.FastRise ? '<' : ' ', p.RiseTime, "s");
  AppendTime(lines[2], " Fal", p.FastFall ? '<' : ' ', p.FallTime, "s");
  AppendTime(lines[3], "Dty", ' ', p.Duty, "%");
  for (FixedText& line : lines) line.PadTo(kMeasurementColumns);
}

}  // namespace scope
