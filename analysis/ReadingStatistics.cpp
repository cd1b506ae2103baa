// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/ReadingStatistics.h"

#include <algorithm>
#include <cmath>

#include "scope/Measurements.h"

namespace analysis {

ReadingValues MeasureReadings(const scope::AcquisitionRecord& record,
                              const scope::ScopePanel& panel, int channel) {
  const int ch = channel == 1 ? 1 : 0;
  const scope::SlotSpan span =
      panel.Magnify ? scope::MagnifiedSpan(panel.MagnifyStart) : scope::SlotSpan{};
  const scope::MeasurementScale scale = scope::ScaleOf(panel, ch);
  const scope::ChannelSamples samples = record.Channel(ch);
  const scope::MeasuredValues v = scope::ValuesOf(scope::MeasureChannel(samples, span), scale);
  const scope::PulseValues p = scope::PulseValuesOf(scope::MeasurePulses(samples, span), scale);
  ReadingValues values{};
  const auto set = [&values](ReadingKind kind, double value) {
    values.Value[static_cast<int>(kind)] = value;
  };
  set(ReadingKind::Vpp, v.Vpp);
  set(ReadingKind::Max, v.Max);
  set(ReadingKind::Min, v.Min);
  set(ReadingKind::Mean, v.Mean);
  set(ReadingKind::Frequency, v.Frequency);
  set(ReadingKind::Period, v.Period);
  set(ReadingKind::Rms, p.Rms);
  set(ReadingKind::Amplitude, p.Amplitude);
  set(ReadingKind::PositiveWidth, p.PositiveWidth);
  set(ReadingKind::NegativeWidth, p.NegativeWidth);
  set(ReadingKind::Duty, p.Duty);
  set(ReadingKind::RiseTime, p.RiseTime);
  set(ReadingKind::FallTime, p.FallTime);
  return values;
}

void RunningStatistics::Add(double value) {
  if (!std::isfinite(value)) {
    Current = kNone;
    return;
  }
  Current = value;
  ++Count;
  if (Count == 1) {
    Mean = Min = Max = value;
    SquaredDeviations = 0;
    return;
  }
  const double delta = value - Mean;
  Mean += delta / static_cast<double>(Count);
  SquaredDeviations += delta * (value - Mean);
  Min = std::min(Min, value);
  Max = std::max(Max, value);
}

double RunningStatistics::StandardDeviation() const {
  if (Count == 0) return kNone;
  if (Count == 1) return 0;
  const double deviation = std::sqrt(SquaredDeviations / static_cast<double>(Count - 1));
  // Readings of 8-bit samples that differ by a billionth differ by rounding alone: a steady
  // frequency shows "sd 0Hz", not some picohertz.
  return deviation < kRoundingShare * std::abs(Mean) ? 0 : deviation;
}

void ReadingStatistics::Restart() {
  for (auto& channel : readings_) {
    for (RunningStatistics& reading : channel) reading = {};
  }
  records_ = 0;
}

void ReadingStatistics::Add(const ReadingValues& ch1, const ReadingValues& ch2) {
  const ReadingValues* channels[] = {&ch1, &ch2};
  for (int ch = 0; ch < 2; ++ch) {
    for (int kind = 0; kind < kReadingKinds; ++kind) {
      readings_[ch][kind].Add(channels[ch]->Value[kind]);
    }
  }
  ++records_;
}

}  // namespace analysis
