#pragma once
// Automatic measurements of one channel of the sample store: extremes, mean and period in levels
// and samples, then the compact lines the screen shows in volts and seconds.

#include <cstdint>

#include "scope/FixedText.h"
#include "scope/SampleStore.h"

namespace scope {

/// What the slots the screen draws (0 .. LastIndex - 1) hold.
struct ChannelMeasurement {
  int Count;  ///< samples measured; 0 for an empty channel, when nothing else is valid
  std::int32_t MaxLevel;
  std::int32_t MinLevel;
  double MeanLevel;
  /// Samples from one crossing of the mid level to the next one in the same direction, averaged
  /// over the frame; 0 when fewer than two such crossings lie in it.
  double PeriodSamples;
};

/// The mid level's crossings count with a hysteresis of an eighth of the peak-to-peak (at least
/// two levels) on either side, so that noise on a slope makes no extra crossings.
ChannelMeasurement MeasureChannel(const ChannelBuffer& channel);

constexpr int kMeasurementLines = 3;
constexpr int kMeasurementColumns = 23;  ///< every line is padded to this width

/// "Vpp   2.06V Frq 1.00kHz" / "Max   1.03V Per  1.00ms" / "Min  -1.03V Avg  12.3mV": volts at
/// the range with the gain at X1, time from the sample interval; "--" where there is no value.
void MeasurementLines(const ChannelMeasurement& measurement, std::int32_t millivoltsPerDivision,
                      std::int32_t microsecondsPerSample, FixedText (&lines)[kMeasurementLines]);

}  // namespace scope
