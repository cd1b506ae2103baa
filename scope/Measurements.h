// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Automatic measurements of one channel of the sample store: extremes, mean and period in levels
// and samples, then the compact lines the screen shows in volts and seconds.

#include <cstdint>

#include <limits>

#include "scope/AcquisitionRecord.h"
#include "scope/FixedText.h"
#include "scope/PanelScale.h"
#include "scope/SampleStore.h"

namespace scope {

/// The slots a measurement covers: the whole frame, or the part the magnifier shows.
struct SlotSpan {
  int First = 0;
  int Last = kSlotsPerChannel - 1;  ///< inclusive; the channel's LastIndex also ends it
};

/// The slots that the x5 magnifier shows when it starts at `start`.
SlotSpan MagnifiedSpan(int start);

/// The levels at the screen's top and bottom edges: a sample there may stand for more.
constexpr std::int32_t kTopLevel = 125;
constexpr std::int32_t kBottomLevel = -125;
/// With fewer samples a period than this, a sampled signal may be an alias of a faster one: a
/// 2 kHz sine sampled at 2.5 kS/s shows as a clean 500 Hz sine of five samples a period.
constexpr double kFewestSamplesPerPeriod = 6.0;

struct ChannelMeasurement {
  int Count;  ///< samples measured; 0 for an empty channel, when nothing else is valid
  std::int32_t MaxLevel;
  std::int32_t MinLevel;
  /// Over the whole periods between the first and the last crossing when there are two such
  /// crossings, else over every sample; so a steady signal gives a steady mean.
  double MeanLevel;
  /// Samples from one crossing of the mid level to the next one in the same direction, averaged
  /// over the frame; 0 when fewer than two such crossings lie in it.
  double PeriodSamples;
  bool TopClipped;     ///< a sample touches the top edge: the true maximum may be higher
  bool BottomClipped;  ///< a sample touches the bottom edge
};

/// The mid level's crossings count with a hysteresis of an eighth of the peak-to-peak (at least
/// two levels) on either side, so that noise on a slope makes no extra crossings.
ChannelMeasurement MeasureChannel(ChannelSamples channel, SlotSpan span = {});
/// The store's channel as the screen draws it.
ChannelMeasurement MeasureChannel(const ChannelBuffer& channel, SlotSpan span = {});

/// How the lines turn levels and samples into volts and seconds.
struct MeasurementScale {
  double VoltsPerLevel;     ///< the screen's volt scale; 0 when no range is selected
  double SecondsPerSample;  ///< 0 when no time base is selected
  bool FromCentreLine;      ///< the position is off centre: levels do not count from 0 V
};

/// A measurement in volts and seconds, NaN where there is no value, with what the screen marks.
struct MeasuredValues {
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  double Vpp = kNone, Max = kNone, Min = kNone, Mean = kNone, Frequency = kNone, Period = kNone;
  bool TopClipped = false;      ///< Vpp and Max are at least their values; Mean is unsure
  bool BottomClipped = false;   ///< Vpp at least, Min at most its value; Mean is unsure
  bool FromCentreLine = false;  ///< Max, Min and Mean count from the centre line, not from 0 V
  bool MayBeAliased = false;    ///< Frequency and Period may be those of an alias
};

/// The one conversion of a measurement into volts and seconds, for the screen, the remote
/// control and the exports alike.
MeasuredValues ValuesOf(const ChannelMeasurement& measurement, const MeasurementScale& scale);
/// Seconds between two samples at the panel's time base; 0 for none.
double SecondsPerSampleOf(const ScopePanel& panel);
/// The scale of a channel (0 or 1) of a panel.
MeasurementScale ScaleOf(const ScopePanel& panel, int channel);

/// Further measurements of one channel, in levels and samples, for the remote control.
struct PulseMeasurement {
  int Count;  ///< samples measured; 0 for an empty channel, when nothing else is valid
  /// The root mean square from the centre line, over the same whole periods as the mean.
  double RmsLevel;
  /// The commonest level of the upper and of the lower half of max..min (ties: the outer one):
  /// a square's flat tops, near the peaks of a sine.
  std::int32_t TopLevel;
  std::int32_t BaseLevel;
  /// From a rising crossing of the mid level to the next falling one, averaged over the whole
  /// pulses in the span; 0 for none. Crossings count with the hysteresis of MeasureChannel.
  double PositiveWidthSamples;
  /// From a falling crossing of the mid level to the next rising one, as the positive width.
  double NegativeWidthSamples;
  /// From 10 % to 90 % of the way from BaseLevel to TopLevel on each rising edge, averaged; 0
  /// for none.
  double RiseSamples;
  /// From 90 % to 10 % on each falling edge, averaged; 0 for none.
  double FallSamples;
  double PeriodSamples;  ///< as MeasureChannel's
};

/// An edge that took less than this many samples is faster than the samples can tell: its time
/// is at most the value read.
constexpr double kFewestSamplesPerEdge = 2.0;

PulseMeasurement MeasurePulses(ChannelSamples channel, SlotSpan span = {});

/// A pulse measurement in volts, seconds and percent, NaN where there is no value.
struct PulseValues {
  double Rms = MeasuredValues::kNone;
  double Amplitude = MeasuredValues::kNone;      ///< top minus base
  double PositiveWidth = MeasuredValues::kNone;  ///< seconds
  double Duty = MeasuredValues::kNone;           ///< the positive width in percent of the period
  double RiseTime = MeasuredValues::kNone;       ///< seconds
  double NegativeWidth = MeasuredValues::kNone;  ///< seconds
  double FallTime = MeasuredValues::kNone;       ///< seconds
  bool FastRise = false;  ///< the rise took under kFewestSamplesPerEdge: at most RiseTime
  bool FastFall = false;  ///< the fall likewise
};

PulseValues PulseValuesOf(const PulseMeasurement& measurement, const MeasurementScale& scale);

constexpr int kMeasurementLines = 3;
constexpr int kMeasurementColumns = 23;  ///< every line is padded to this width

/// "Vpp   2.06V Frq 1.00kHz" / "Max   1.03V Per  1.00ms" / "Min  -1.03V Avg  12.3mV", with no
/// digit finer than a level; "--" where there is no value. The column after a label marks a
/// value that is not what it seems:
///   '>' Vpp or Max at least this (the signal is clipped at an edge), '<' Min at most this,
///   '?' Avg of a clipped signal,
///   '*' Max, Min or Avg counted from the screen's centre line while the position is off centre,
///   '~' Frq and Per may be aliased (fewer than kFewestSamplesPerPeriod samples a period).
void MeasurementLines(const ChannelMeasurement& measurement, const MeasurementScale& scale,
                      FixedText (&lines)[kMeasurementLines]);

constexpr int kPulseMeasurementLines = 4;

/// The further measurements in the same style, "More Measurements" on the screen:
/// "Rms   1.46V Amp   2.00V" / "+Wd  500us -Wd  500us" / "Ris  40.0us Fal 40.0us" /
/// "Dty  50.0%", "--" where there is no value. Marks as MeasurementLines': '?' Rms and '>' Amp of
/// a clipped signal, '*' Rms counted from the centre line, and
///   '<' Ris or Fal at most this (the edge took fewer than kFewestSamplesPerEdge samples).
void PulseMeasurementLines(const PulseMeasurement& pulses, const ChannelMeasurement& measurement,
                           const MeasurementScale& scale,
                           FixedText (&lines)[kPulseMeasurementLines]);

}  // namespace scope
