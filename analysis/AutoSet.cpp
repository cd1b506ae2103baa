// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/AutoSet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "wire/Ranges.h"
#include "wire/TimeBases.h"
#include "wire/TriggerModes.h"

namespace analysis {

namespace {

constexpr int kCoarsestRange = static_cast<int>(wire::kRanges.size()) - 1;
constexpr int kFastestTimeBase = 0;
constexpr int kSlowestTimeBase = static_cast<int>(wire::kTimeBases.size()) - 1;
/// How many time-base items a step searches further up when no period shows yet.
constexpr int kTimeBaseSearchStride = 2;
constexpr double kMostLevels = kAutoSetMostDivisions * wire::kLevelsPerDivision;

double RangeRatio(int from, int to) {
  return static_cast<double>(wire::kRanges[static_cast<std::size_t>(from)].MillivoltsPerDivision) /
         wire::kRanges[static_cast<std::size_t>(to)].MillivoltsPerDivision;
}

/// Whether a record was taken under the scales the stepper asked for.
bool TakenUnder(const scope::ScopePanel& taken, const scope::ScopePanel& target,
                const bool (&shown)[2]) {
  if (taken.TimeBaseIndex != target.TimeBaseIndex) return false;
  for (int ch = 0; ch < 2; ++ch) {
    if (!shown[ch]) continue;
    const scope::ChannelPanel& a = taken.Ch[ch];
    const scope::ChannelPanel& b = target.Ch[ch];
    if (a.RangeIndex != b.RangeIndex || a.GainCode != b.GainCode || a.Position != b.Position) {
      return false;
    }
  }
  return true;
}

}  // namespace

scope::ScopePanel AutoSet::Start(const scope::ScopePanel& current, bool ch1Shown, bool ch2Shown) {
  shown_[0] = ch1Shown || !ch2Shown;
  shown_[1] = ch2Shown;
  target_ = current;
  for (int ch = 0; ch < 2; ++ch) {
    search_[ch] = {};
    if (!shown_[ch]) continue;
    scope::ChannelPanel& channel = target_.Ch[ch];
    channel.RangeIndex = kCoarsestRange;
    channel.GainCode = 0;
    channel.Position = channel.PositionMax / 2;
  }
  target_.TimeBaseIndex = kFastestTimeBase;
  target_.TrigModeIndex = wire::kTriggerModeAuto;
  target_.TrigLevelPosition = wire::kTriggerLevelCentreCode;
  if (target_.TrigSourceIndex < 0 || target_.TrigSourceIndex > 1 ||
      !shown_[target_.TrigSourceIndex]) {
    target_.TrigSourceIndex = shown_[0] ? 0 : 1;
  }
  target_.Hold = false;
  target_.Magnify = false;
  timeBaseSettled_ = false;
  timeBaseFromPeriod_ = false;
  steps_ = 0;
  return target_;
}

AutoSetAnswer AutoSet::Next(const scope::AcquisitionRecord& record) {
  ++steps_;
  const bool lastStep = steps_ >= kMostAutoSetSteps;
  if (record.Empty() || !TakenUnder(record.Panel, target_, shown_)) {
    return {lastStep ? AutoSetOutcome::Done : AutoSetOutcome::Step, target_};
  }
  const scope::ScopePanel& taken = record.Panel;

  scope::ChannelMeasurement measured[2]{};
  int range[2] = {taken.Ch[0].RangeIndex, taken.Ch[1].RangeIndex};
  for (int ch = 0; ch < 2; ++ch) {
    if (!shown_[ch]) continue;
    measured[ch] = scope::MeasureChannel(record.Channel(ch));
    range[ch] = NextRange(ch, measured[ch], taken.Ch[ch].RangeIndex);
  }

  // The trigger channel: the larger signal in volts; the one there is when one is flat.
  int trigger = shown_[target_.TrigSourceIndex] ? target_.TrigSourceIndex : (shown_[0] ? 0 : 1);
  if (shown_[0] && shown_[1]) {
    double volts[2];
    for (int ch = 0; ch < 2; ++ch) {
      volts[ch] = search_[ch].Flat ? 0.0
                                   : (measured[ch].MaxLevel - measured[ch].MinLevel) *
                                         scope::VoltsPerLevel(taken.Ch[ch]);
    }
    if (volts[0] != volts[1]) trigger = volts[1] > volts[0] ? 1 : 0;
  }

  const bool everyRangeSettled =
      (!shown_[0] || search_[0].Settled) && (!shown_[1] || search_[1].Settled);
  if (everyRangeSettled && (!shown_[0] || search_[0].Flat) && (!shown_[1] || search_[1].Flat)) {
    return {AutoSetOutcome::NoSignal, target_};
  }

  // The time base moves only once the trigger channel's range holds its whole signal, so that
  // a period is looked for in a trace that shows it.
  int timeBase = taken.TimeBaseIndex;
  timeBaseSettled_ = false;
  if (search_[trigger].Settled) timeBase = NextTimeBase(measured[trigger], taken.TimeBaseIndex);
  if (timeBase != taken.TimeBaseIndex) {
    // What clipped at one time base may not at another.
    search_[0].Lowest = 0;
    search_[1].Lowest = 0;
  }

  // The trigger at the channel's mid-point, on the scale of the range it goes to.
  const scope::ChannelMeasurement& t = measured[trigger];
  const double mid =
      (t.MaxLevel + t.MinLevel) / 2.0 * RangeRatio(taken.Ch[trigger].RangeIndex, range[trigger]);
  target_.TrigSourceIndex = trigger;
  target_.TrigLevelPosition =
      std::clamp(wire::kTriggerLevelCentreCode - static_cast<int>(std::lround(mid)),
                 kTriggerLevelTop, kTriggerLevelBottom);

  const bool changed = range[0] != taken.Ch[0].RangeIndex || range[1] != taken.Ch[1].RangeIndex ||
                       timeBase != taken.TimeBaseIndex;
  target_.Ch[0].RangeIndex = range[0];
  target_.Ch[1].RangeIndex = range[1];
  target_.TimeBaseIndex = timeBase;
  const bool done = !changed && everyRangeSettled && timeBaseSettled_;
  return {done || lastStep ? AutoSetOutcome::Done : AutoSetOutcome::Step, target_};
}

int AutoSet::RecordWaitMs() const {
  constexpr int kMicrosecondsPerMillisecond = 1000;
  return kAutoSetRecordWaitMs + scope::MicrosecondsPerDivision(target_.TimeBaseIndex) *
                                    wire::kDivisionsPerSweep / kMicrosecondsPerMillisecond;
}

int AutoSet::NextRange(int channel, const scope::ChannelMeasurement& m, int range) {
  RangeSearch& search = search_[channel];
  if (m.Count == 0) {
    search.Settled = true;
    search.Flat = true;
    return range;
  }
  const std::int32_t peakToPeak = m.MaxLevel - m.MinLevel;
  if (m.TopClipped || m.BottomClipped || peakToPeak > kMostLevels) {
    search.Flat = false;
    search.Settled = range == kCoarsestRange;
    if (search.Settled) return range;
    search.Lowest = range + 1;
    return range + 1;
  }
  // The finest range that still holds it, with a level to spare for the coarse reading: the
  // peak-to-peak within 6.5 divisions, both extremes inside the edges.
  const std::int32_t peak = std::max(std::abs(m.MaxLevel), std::abs(m.MinLevel));
  int best = range;
  for (int finer = range - 1; finer >= search.Lowest; --finer) {
    const double ratio = RangeRatio(range, finer);
    if ((peakToPeak + 1) * ratio > kMostLevels || (peak + 1) * ratio >= scope::kTopLevel) break;
    best = finer;
  }
  search.Settled = best == range;
  search.Flat = search.Settled && peakToPeak < kFlatLevels;
  return best;
}

int AutoSet::NextTimeBase(const scope::ChannelMeasurement& m, int timeBase) {
  if (m.PeriodSamples > 0) {
    const double periodUs = m.PeriodSamples * scope::MicrosecondsPerSample(timeBase);
    int best = kSlowestTimeBase;
    for (int i = kFastestTimeBase; i <= kSlowestTimeBase; ++i) {
      const double sweepUs =
          static_cast<double>(scope::MicrosecondsPerDivision(i)) * wire::kDivisionsPerSweep;
      if (sweepUs >= kAutoSetFewestPeriods * periodUs) {
        best = i;
        break;
      }
    }
    timeBaseFromPeriod_ = true;
    timeBaseSettled_ = best == timeBase;
    return best;
  }
  // No period in the frame: a slower signal, searched further up; or none to be found.
  if (timeBaseFromPeriod_ || timeBase >= kSlowestSearchedTimeBase) {
    timeBaseSettled_ = true;
    return timeBase;
  }
  return std::min(timeBase + kTimeBaseSearchStride, kSlowestSearchedTimeBase);
}

}  // namespace analysis
